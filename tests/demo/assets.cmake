demo_test(assets_test ${CMAKE_CURRENT_LIST_DIR}/assets_test.cpp)
