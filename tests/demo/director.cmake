demo_test(director_test ${CMAKE_CURRENT_LIST_DIR}/director_test.cpp)
