# The capture tool: its arguments and frame grid as a unit suite, and the program itself
# run end to end (frames, sound, determinism, video, exit codes). The grid library comes
# first on the link line so the engine objects it pulls in find the headless backend after.
foreach(suite capture_test capture_run_test)
    add_executable(${suite} ${CMAKE_CURRENT_LIST_DIR}/${suite}.cpp)
    target_link_libraries(${suite} PRIVATE capture_grid plix platform_headless GTest::gtest_main PkgConfig::PNG)
    add_test(NAME ${suite} COMMAND ${suite} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${suite} PROPERTIES TIMEOUT 900)
endforeach()
target_compile_definitions(capture_run_test PRIVATE CAPTURE_PROGRAM="$<TARGET_FILE:ombravel-capture>")
add_dependencies(capture_run_test ombravel-capture data)
