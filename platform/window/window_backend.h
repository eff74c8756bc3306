// Windows with a GL context, and the one message queue of the program.
//
// Contract:
// - windowCreate makes a window whose client area is exactly width x height (full screen:
//   covering the display in the mode set by displaySetMode) with a GL context of the given
//   attributes, current on return. It fails with NoWindow when the window itself cannot be
//   made, and with NoPixelFormat when no GL configuration matches the attributes.
// - windowDestroy first calls the window's procedure with WINDOW_DESTROY, as a sent
//   message, then releases the context and the window.
// - windowPollMessage takes the next message without waiting; windowDispatch hands it to
//   the procedure of its window (the quit message has no window and goes nowhere).
// - A close request from the user arrives as WINDOW_QUIT; keys arrive as WINDOW_KEYDOWN
//   with the virtual-key code in wParam, once per press and once per auto-repeat.
#pragma once

#include <cstdint>

struct PlatformWindow;

using WindowProc = intptr_t (*)(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);

// Our own message numbers; only these three ever reach a window procedure from here.
enum : unsigned {
    WINDOW_DESTROY = 0x0002,
    WINDOW_KEYDOWN = 0x0100,
    WINDOW_QUIT = 0x0012,
};

// Virtual-key codes of WINDOW_KEYDOWN, with their classic values. Letters and digits are
// their upper-case ASCII codes.
inline constexpr uintptr_t VK_PAUSE = 0x13;
inline constexpr uintptr_t VK_ESCAPE = 0x1B;
inline constexpr uintptr_t VK_PRIOR = 0x21; // PageUp
inline constexpr uintptr_t VK_NEXT = 0x22;  // PageDown
inline constexpr uintptr_t VK_HOME = 0x24;
inline constexpr uintptr_t VK_SPACE = 0x20;
inline constexpr uintptr_t VK_LEFT = 0x25;
inline constexpr uintptr_t VK_RIGHT = 0x27;

struct WindowAttributes {
    int colourBits = 24; // red + green + blue
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
    bool doubleBuffer = true;
    int samples = 0; // 0 = no multisample buffer
};

struct WindowDesc {
    const char* className = "";
    const char* title = "";
    bool fullscreen = false;
    int x = 0, y = 0;
    int width = 0, height = 0;
    WindowProc procedure = nullptr;
    WindowAttributes attributes;
};

enum class WindowFailure { None, NoWindow, NoPixelFormat };

struct WindowMessage {
    PlatformWindow* window;
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

// The GL configuration actually obtained.
struct WindowFormat {
    int redBits, greenBits, blueBits, alphaBits, depthBits, samples;
};

PlatformWindow* windowCreate(const WindowDesc& desc, WindowFailure* failure);
void windowDestroy(PlatformWindow* window);
bool windowMakeCurrent(PlatformWindow* window); // null: no context current
void windowSwap(PlatformWindow* window);
WindowFormat windowDescribeFormat(PlatformWindow* window);
const char* windowClassName(PlatformWindow* window);
const char* windowTitle(PlatformWindow* window);

bool windowPollMessage(WindowMessage* message);
intptr_t windowDispatch(const WindowMessage& message);
void windowPostMessage(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);
void windowPostQuit(int code);
intptr_t windowDefaultProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);

void windowShowCursor(bool show);

// Puts a window into full screen, in the mode last given to displaySetMode, or back into
// a window of the same client size. False when the display refuses.
bool windowSetFullscreen(PlatformWindow* window, bool on);

// Whether a swap of the current context waits for the display's refresh; the driver's
// choice until this is called.
void windowSetVsync(bool on);

// True when the attribute-based configuration choice (multisample-capable) is available.
bool windowHasAttributeChoice();

// The handler called when the windows stop working under the program: a window destroyed
// by another program, an error from the display, or the connection to it lost. It is
// meant to end the process. For an error or a lost connection it runs inside the display
// library, every later display call is skipped, and if it returns the process ends with
// exit code 1 anyway.
void windowOnDisplayLost(void (*handler)(const char* reason));
