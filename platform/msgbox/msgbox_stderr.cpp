// Message boxes for programs without a display: the text goes to standard error.
#include "platform/msgbox/msgbox.h"

#include <cstdio>

void messageBoxShow(const char* title, const char* text, MessageIcon icon)
{
    std::fprintf(stderr, "%s: %s: %s\n", title, icon == MessageIcon::Error ? "error" : "warning", text);
    std::fflush(stderr);
}
