plix_test(overlay_tests ${CMAKE_CURRENT_LIST_DIR}/stats_test.cpp)
