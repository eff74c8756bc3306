target_sources(platform_sdl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/msgbox_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_queue.cpp
)
target_sources(platform_headless PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/context_egl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/msgbox_stderr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_headless.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_headless.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_queue.cpp
)

# The SDL window keeps its own X error handlers, so it calls Xlib directly.
find_package(X11 REQUIRED)
target_link_libraries(platform_sdl PRIVATE X11::X11)
