# The program's command line: option parsing and the search for data/. The parser needs
# nothing of the engine, so the suite is built from its one source.
add_executable(cmdline_tests ${CMAKE_CURRENT_LIST_DIR}/cmdline_test.cpp ${CMAKE_SOURCE_DIR}/demo/cmdline.cpp)
target_include_directories(cmdline_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(cmdline_tests PRIVATE argparse GTest::gtest_main)
add_test(NAME cmdline_tests COMMAND cmdline_tests WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
