demo_test(sphere_test ${CMAKE_CURRENT_LIST_DIR}/sphere_test.cpp)
demo_benchmark(sphere_tree_bench ${CMAKE_CURRENT_LIST_DIR}/sphere_tree_bench.cpp)
