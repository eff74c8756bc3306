# The windows, display modes and GL contexts: SDL for the program, EGL pbuffers for tests
# and capture.
target_sources(platform_sdl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/display_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_common.cpp
)
target_sources(platform_headless PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/context_egl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_headless.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_headless.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_common.cpp
)

# The SDL window keeps its own X error handlers, and the display puts the desktop's RandR
# configuration back itself after such an error, so both call Xlib directly.
find_package(X11 REQUIRED)
target_link_libraries(platform_sdl PRIVATE X11::X11 X11::Xrandr)
