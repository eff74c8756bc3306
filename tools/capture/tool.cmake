# ombravel-capture: the demo rendered offline. The tool's parts are a library so the tests
# can reach the argument parsing and the frame grid; the program is main.cpp on top.
include_guard(GLOBAL)
set(capture_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(capture_core STATIC
    ${capture_dir}/options.cpp
    ${capture_dir}/grid.cpp
    ${capture_dir}/files.cpp
    ${capture_dir}/protocol.cpp
    ${capture_dir}/report.cpp
    ${capture_dir}/video.cpp
    ${capture_dir}/worker.cpp
)
target_include_directories(capture_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(capture_core PUBLIC ombravel_demo plix platform_headless PkgConfig::PNG)

add_executable(ombravel-capture ${capture_dir}/main.cpp)
target_link_libraries(ombravel-capture PRIVATE capture_core)
set_target_properties(ombravel-capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(ombravel-capture data)
