# The option parser both programs share; it needs nothing of the engine.
add_executable(argparse_tests ${CMAKE_CURRENT_LIST_DIR}/argparse_test.cpp)
target_link_libraries(argparse_tests PRIVATE argparse GTest::gtest_main)
add_test(NAME argparse_tests COMMAND argparse_tests)
