demo_test(sphere_test ${CMAKE_CURRENT_LIST_DIR}/sphere_test.cpp)
