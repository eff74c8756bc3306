demo_test(director_test ${CMAKE_CURRENT_LIST_DIR}/director_test.cpp ${CMAKE_CURRENT_LIST_DIR}/alloc_counter.cpp)
# Its own process: the demo context is opened once per process, here at 4:3.
demo_test(director_letterbox_test ${CMAKE_CURRENT_LIST_DIR}/director_letterbox_test.cpp)
demo_benchmark(director_bench ${CMAKE_CURRENT_LIST_DIR}/director_bench.cpp)
