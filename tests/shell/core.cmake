plix_test(shell_core_tests ${CMAKE_CURRENT_LIST_DIR}/fatal_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gl_test.cpp)
