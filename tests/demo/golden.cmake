# The golden frames: the demo's own start-up and Director on the offline clock, compared
# with the pictures in tests/golden/. A failure leaves its pictures in golden-failures/.
demo_test(golden_test ${CMAKE_CURRENT_LIST_DIR}/golden_test.cpp)
target_link_libraries(golden_test PRIVATE png_file)
target_compile_definitions(golden_test PRIVATE GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden"
                                               GOLDEN_FAILURE_DIR="${CMAKE_BINARY_DIR}/golden-failures")
