# The EGL half the headless context and the headless window share.
target_sources(platform_headless PRIVATE ${CMAKE_CURRENT_LIST_DIR}/egl_display.cpp)
