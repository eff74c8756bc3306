demo_test(iris_test ${CMAKE_CURRENT_LIST_DIR}/iris_test.cpp)
