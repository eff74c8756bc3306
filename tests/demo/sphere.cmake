demo_test(sphere_test ${CMAKE_CURRENT_LIST_DIR}/sphere_test.cpp)
demo_benchmark(sphere_tree_bench ${CMAKE_CURRENT_LIST_DIR}/sphere_tree_bench.cpp)
demo_test(sphere_tree_demo_test ${CMAKE_CURRENT_LIST_DIR}/sphere_tree_demo_test.cpp ${CMAKE_CURRENT_LIST_DIR}/alloc_counter.cpp)
