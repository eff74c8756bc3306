plix_test(geometry_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/scratch_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/boxes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/math_test.cpp
)
plix_benchmark(geometry_core_bench ${CMAKE_CURRENT_LIST_DIR}/boxes_bench.cpp)
