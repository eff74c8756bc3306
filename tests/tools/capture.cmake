# The capture tool: its arguments and frame grid as a unit suite, and the program itself
# run end to end (frames, sound, determinism, video, exit codes).
plix_test(capture_test ${CMAKE_CURRENT_LIST_DIR}/capture_test.cpp)
target_link_libraries(capture_test PRIVATE capture_core)

plix_test(capture_run_test ${CMAKE_CURRENT_LIST_DIR}/capture_run_test.cpp)
target_link_libraries(capture_run_test PRIVATE capture_core)
target_compile_definitions(capture_run_test PRIVATE CAPTURE_PROGRAM="$<TARGET_FILE:ombravel-capture>")
add_dependencies(capture_run_test ombravel-capture data)
