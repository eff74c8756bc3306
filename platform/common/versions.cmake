# The library versions --version prints; it reads the GL renderer through a headless EGL
# context, so it has the EGL half of the headless backend with it. Only the demo links it.
add_library(platform_versions STATIC
    ${CMAKE_CURRENT_LIST_DIR}/library_versions.cpp
    ${CMAKE_SOURCE_DIR}/platform/window/egl_display.cpp
)
target_include_directories(platform_versions PUBLIC ${CMAKE_SOURCE_DIR})
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis)
target_link_libraries(platform_versions PRIVATE PkgConfig::SDL2 PkgConfig::GTK3 PkgConfig::EGL PkgConfig::VORBIS)
