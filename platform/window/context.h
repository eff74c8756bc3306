// The GL context service: entry-point lookup for whatever context is current, and a
// headless context (an EGL pbuffer on Mesa's surfaceless platform) for tests and capture.
// The window backend in use provides contextGetProcAddress; the headless context is
// available to every program that links platform_headless.
#pragma once

// Address of a GL entry point of the current context, or null when the driver lacks it.
void* contextGetProcAddress(const char* name);

struct HeadlessContext;

struct HeadlessContextDesc {
    int width = 1024;
    int height = 768;
    int depthBits = 16;
    int alphaBits = 8;
    int samples = 0; // 0 = single-sampled
};

// Creates a pbuffer context of the given size and makes it current. On failure returns
// null and, when error is given, stores a sentence naming what is missing.
HeadlessContext* headlessContextCreate(const HeadlessContextDesc& desc, const char** error);
void headlessContextDestroy(HeadlessContext* context);
bool headlessContextMakeCurrent(HeadlessContext* context);
void headlessContextSwap(HeadlessContext* context);
