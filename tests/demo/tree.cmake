demo_test(tree_test ${CMAKE_CURRENT_LIST_DIR}/tree_test.cpp)
