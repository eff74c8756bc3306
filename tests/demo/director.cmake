demo_test(director_test ${CMAKE_CURRENT_LIST_DIR}/director_test.cpp ${CMAKE_CURRENT_LIST_DIR}/alloc_counter.cpp)
# Its own process: the demo context is opened once per process, here at 4:3.
demo_test(director_letterbox_test ${CMAKE_CURRENT_LIST_DIR}/director_letterbox_test.cpp)
demo_benchmark(director_bench ${CMAKE_CURRENT_LIST_DIR}/director_bench.cpp)
# The fast paths (glow composition, iris cones) against the reference, one process per
# screen size.
foreach(screen "1280;720;1.0f;0" "320;180;1.0f;0" "1024;768;0.75f;0" "960;540;1.0f;4")
    list(GET screen 0 w)
    list(GET screen 1 h)
    list(GET screen 2 a)
    list(GET screen 3 samples)
    set(name fast_paths_${w}x${h}_test)
    if(samples GREATER 0)
        set(name fast_paths_${w}x${h}_aa_test)
    endif()
    demo_test(${name} ${CMAKE_CURRENT_LIST_DIR}/fast_paths_test.cpp)
    target_compile_definitions(${name} PRIVATE PLIX_TEST_WIDTH=${w} PLIX_TEST_HEIGHT=${h} PLIX_TEST_ASPECT=${a}
                                               PLIX_TEST_SAMPLES=${samples})
endforeach()
if(PLIX_SANITIZE)
    # At this suite's exit LeakSanitizer's own tracer crashes (signal 11 while it stops the
    # GL driver's threads) in most runs under ctest, which is no verdict on the code; its
    # leaks check stays off here. The golden suite draws the Director's frames across the
    # whole timeline with the leak check on.
    set_property(TEST director_test APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=abort_on_error=0:detect_leaks=0")
endif()
