# The capture tool: its arguments, ranges and rules as a unit suite, and the program
# itself run end to end (frames, sound, determinism, video, exit codes), against failures
# and stop signals, and split across processes and joined as a render farm would. The grid and
# demo libraries come first on the link line so the engine objects they pull in find the
# headless backend after.
foreach(suite capture_test capture_run_test capture_failure_test capture_farm_test)
    add_executable(${suite} ${CMAKE_CURRENT_LIST_DIR}/${suite}.cpp)
    target_link_libraries(${suite} PRIVATE capture_grid ombravel_demo plix platform_headless GTest::gtest_main PkgConfig::PNG)
    add_test(NAME ${suite} COMMAND ${suite} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${suite} PROPERTIES TIMEOUT 900)
endforeach()
foreach(suite capture_run_test capture_failure_test capture_farm_test)
    target_compile_definitions(${suite} PRIVATE CAPTURE_PROGRAM="$<TARGET_FILE:ombravel-capture>")
    add_dependencies(${suite} ombravel-capture data)
endforeach()
