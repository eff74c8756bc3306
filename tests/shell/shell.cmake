plix_test(shell_tests
    ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/checks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/loop_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
)
# Its own process: a termination request cannot be taken back.
plix_test(termination_tests ${CMAKE_CURRENT_LIST_DIR}/termination_test.cpp)
