plix_test(geometry_mesh_tests
    ${CMAKE_CURRENT_LIST_DIR}/mesh_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/generators_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/particles_test.cpp
)
plix_benchmark(geometry_mesh_bench ${CMAKE_CURRENT_LIST_DIR}/meshes_bench.cpp)
