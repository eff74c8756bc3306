demo_test(boxfield_tests ${CMAKE_CURRENT_LIST_DIR}/boxfield_test.cpp ${CMAKE_CURRENT_LIST_DIR}/boxfield_path_test.cpp ${CMAKE_CURRENT_LIST_DIR}/draw_recorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene_support.cpp)
target_link_libraries(boxfield_tests PRIVATE ${CMAKE_DL_LIBS})
demo_benchmark(boxfield_benchmark ${CMAKE_CURRENT_LIST_DIR}/boxfield_bench.cpp)
