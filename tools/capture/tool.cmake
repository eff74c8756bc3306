# ombravel-capture: the demo rendered offline. The arguments, the ranges, the job rules, the
# downscale and the report are a small library of their own so the tests reach them without
# a GL context; it reads the frame grid and the timeline from the demo library; the workers, the writers and the video make the rest; the program
# is main.cpp on top.
include_guard(GLOBAL)
set(capture_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(capture_grid STATIC ${capture_dir}/options.cpp ${capture_dir}/grid.cpp ${capture_dir}/jobs.cpp
    ${capture_dir}/downscale.cpp ${capture_dir}/report.cpp)
target_include_directories(capture_grid PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(capture_grid PUBLIC ombravel_demo plix argparse)

add_executable(ombravel-capture
    ${capture_dir}/main.cpp
    ${capture_dir}/files.cpp
    ${capture_dir}/join.cpp
    ${capture_dir}/protocol.cpp
    ${capture_dir}/session.cpp
    ${capture_dir}/video.cpp
    ${capture_dir}/worker.cpp
)
target_link_libraries(ombravel-capture PRIVATE capture_grid ombravel_demo plix platform_headless png_file)
set_target_properties(ombravel-capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(ombravel-capture data)
