# png_file: the one PNG writer of the tools and tests.
include_guard(GLOBAL)
add_library(png_file STATIC ${CMAKE_CURRENT_LIST_DIR}/png_file.cpp)
target_include_directories(png_file PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(png_file PUBLIC PkgConfig::PNG)
