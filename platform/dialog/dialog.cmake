# The setup dialog service: its template and banner compiled into the program, GTK 3 for
# the real program, a headless stand-in with the same controls for tests and capture.
set(PLIX_EMBEDDED_SOURCE ${CMAKE_BINARY_DIR}/resources/embedded.cpp)
set(PLIX_SETUP_TEMPLATE ${CMAKE_SOURCE_DIR}/resources/setup.ui)
set(PLIX_SETUP_BANNER ${CMAKE_BINARY_DIR}/resources/banner.bmp) # made by assetgen
add_custom_command(
    OUTPUT ${PLIX_EMBEDDED_SOURCE}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${PLIX_EMBEDDED_SOURCE}
            "-DINPUTS=setupTemplate=${PLIX_SETUP_TEMPLATE}|setupBanner=${PLIX_SETUP_BANNER}"
            -P ${CMAKE_SOURCE_DIR}/resources/embed.cmake
    DEPENDS ${PLIX_SETUP_TEMPLATE} ${PLIX_SETUP_BANNER} ${CMAKE_SOURCE_DIR}/resources/embed.cmake
    COMMENT "Compiling the setup dialog's template and banner into the program"
    VERBATIM)
add_library(plix_resources STATIC ${CMAKE_CURRENT_LIST_DIR}/resources.cpp ${PLIX_EMBEDDED_SOURCE})
target_include_directories(plix_resources PUBLIC ${CMAKE_SOURCE_DIR})
add_dependencies(plix_resources data)

target_sources(platform_sdl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dialog_gtk.cpp)
target_link_libraries(platform_sdl PUBLIC plix_resources PkgConfig::GTK3)

target_sources(platform_headless PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dialog_headless.cpp)
target_link_libraries(platform_headless PUBLIC plix_resources)
