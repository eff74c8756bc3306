# Message boxes: SDL's for the program, standard error for tests and capture.
target_sources(platform_sdl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/msgbox_sdl.cpp)
target_sources(platform_headless PRIVATE ${CMAKE_CURRENT_LIST_DIR}/msgbox_stderr.cpp)
