demo_test(swarm_tests ${CMAKE_CURRENT_LIST_DIR}/swarm_test.cpp ${CMAKE_CURRENT_LIST_DIR}/draw_recorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene_support.cpp)
target_link_libraries(swarm_tests PRIVATE ${CMAKE_DL_LIBS})
demo_benchmark(swarm_benchmark ${CMAKE_CURRENT_LIST_DIR}/swarm_bench.cpp)
