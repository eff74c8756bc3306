demo_test(assets_test ${CMAKE_CURRENT_LIST_DIR}/assets_test.cpp)
demo_test(assets_loading_test ${CMAKE_CURRENT_LIST_DIR}/assets_loading_test.cpp)
