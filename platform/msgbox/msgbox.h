// Modal message boxes with a single OK button and no owner window. When no display can
// show one, the text goes to standard error instead; showing never blocks without a user.
#pragma once

enum class MessageIcon { Error, Warning };

void messageBoxShow(const char* title, const char* text, MessageIcon icon);
