# The demo fixture: the demo library on the headless GL, with PNG output of frames.
add_library(demo_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/demo/demo_fixture.cpp)
target_link_libraries(demo_test_support PUBLIC test_support ombravel_demo plix platform_headless png_file)

# demo_test(name sources...): a demo suite, run from the repo root so data/ is found.
function(demo_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE demo_test_support GTest::gtest_main ombravel_demo plix platform_headless)
    add_dependencies(${name} data)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" TIMEOUT 600)
endfunction()

# demo_benchmark(name sources...): built, not run by ctest.
function(demo_benchmark name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE demo_test_support benchmark::benchmark benchmark::benchmark_main
                                          ombravel_demo plix platform_headless)
    add_dependencies(${name} data)
endfunction()
