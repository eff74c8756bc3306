// The statistics overlay's line counter: how many text lines the overlay has printed in
// the current pass. The frame and scene resets zero it so every pass starts at the top.
#pragma once

extern int statsLineCount;
