// Requests from outside to end the program: SIGTERM (a session ending, a launcher, kill)
// and SIGINT (Ctrl+C in the terminal).
//
// Contract:
// - terminationWatch() installs the handlers, once, before any library installs its own
//   (SDL leaves a handler it finds in place). A handler only notes the request; the program
//   ends itself in an orderly way wherever it next looks (dialog, loading, frame loop).
// - A second request while the first is still being served ends the process at once, the
//   way the signal would without a handler, so a program that does not look still ends.
// - terminationRequested() is true from the first request on.
#pragma once

void terminationWatch();
bool terminationRequested();
