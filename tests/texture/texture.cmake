# The texture suite: binding, pictures, procedural fills and mip builders, render targets.
add_library(texture_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/jpeg_writer.cpp)
target_include_directories(texture_fixture PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(texture_fixture PUBLIC JPEG::JPEG)

plix_test(texture_tests
    ${CMAKE_CURRENT_LIST_DIR}/bind_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jpeg_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mipmaps_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/targets_test.cpp
)
target_link_libraries(texture_tests PRIVATE texture_fixture)

plix_benchmark(texture_bench ${CMAKE_CURRENT_LIST_DIR}/texture_bench.cpp)
target_link_libraries(texture_bench PRIVATE texture_fixture)
