demo_test(director_test ${CMAKE_CURRENT_LIST_DIR}/director_test.cpp ${CMAKE_CURRENT_LIST_DIR}/alloc_counter.cpp)
# Its own process: the demo context is opened once per process, here at 4:3.
demo_test(director_letterbox_test ${CMAKE_CURRENT_LIST_DIR}/director_letterbox_test.cpp)
demo_benchmark(director_bench ${CMAKE_CURRENT_LIST_DIR}/director_bench.cpp)
# The fast paths (glow composition, iris cones) against the reference, one process per
# screen size.
foreach(size "1280;720;1.0f" "320;180;1.0f" "1024;768;0.75f")
    list(GET size 0 w)
    list(GET size 1 h)
    list(GET size 2 a)
    demo_test(fast_paths_${w}x${h}_test ${CMAKE_CURRENT_LIST_DIR}/fast_paths_test.cpp)
    target_compile_definitions(fast_paths_${w}x${h}_test PRIVATE PLIX_TEST_WIDTH=${w} PLIX_TEST_HEIGHT=${h}
                                                                     PLIX_TEST_ASPECT=${a})
endforeach()
