// Reporting problems to the user: fatal errors end the program (unless the developer
// variable FUCK_PLIX is set, to any value), warnings return. Both show a modal box
// titled "VOXA: Ombravel".
#pragma once

#include <cstddef>

inline constexpr size_t kMessageBufferSize = 8000;

void plixFatal(const char* message);
void plixFatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void plixWarning(const char* message);
void plixWarningf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text and kind of the last box shown, so tests can assert the exact message.
struct LastMessage {
    char text[kMessageBufferSize];
    bool fatal;
    int count; // boxes shown so far
};
extern LastMessage lastMessage;
