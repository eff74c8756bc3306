# The timedemo's report; the run itself is tested end to end (tests/e2e/player.sh).
add_executable(benchmark_tests ${CMAKE_CURRENT_LIST_DIR}/benchmark_test.cpp)
target_link_libraries(benchmark_tests PRIVATE demo_benchmark ombravel_demo plix platform_headless GTest::gtest_main)
add_test(NAME benchmark_tests COMMAND benchmark_tests)
