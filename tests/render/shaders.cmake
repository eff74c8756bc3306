# Shader start-up, loaders and the edge pass, on the headless GL.
plix_test(shader_init_test ${CMAKE_CURRENT_LIST_DIR}/shader_init_test.cpp)
plix_test(shader_edge_test ${CMAKE_CURRENT_LIST_DIR}/shader_edge_test.cpp)
plix_benchmark(shader_bench ${CMAKE_CURRENT_LIST_DIR}/shader_bench.cpp)
