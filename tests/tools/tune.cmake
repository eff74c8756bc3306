# The tune generator's tests: a plain GoogleTest program built from the generator's own
# sources (assetgen itself is a program, not a library), with a decoder and an FFT to
# measure the finished file.
pkg_check_modules(TUNE_TEST_VORBIS REQUIRED IMPORTED_TARGET vorbis ogg)
set(TUNE_TEST_SYNTH_SOURCES
    ${CMAKE_SOURCE_DIR}/tools/assetgen/synth.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/tune_voices.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/tune_render.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/tune_score.cpp
    ${CMAKE_SOURCE_DIR}/tools/assetgen/tune_ogg.cpp)
# Optimized in every build, as in assetgen (tools/assetgen/tune.cmake says why).
set_source_files_properties(${TUNE_TEST_SYNTH_SOURCES} PROPERTIES COMPILE_OPTIONS -O2)
add_executable(tune_tests ${CMAKE_CURRENT_LIST_DIR}/tune_test.cpp ${TUNE_TEST_SYNTH_SOURCES})
target_include_directories(tune_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tune_tests PRIVATE GTest::gtest_main PkgConfig::VORBISENC PkgConfig::VORBISFILE
    PkgConfig::TUNE_TEST_VORBIS PkgConfig::KISSFFT Threads::Threads)
add_test(NAME tune_tests COMMAND tune_tests WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(tune_tests PROPERTIES TIMEOUT 600)

# Its speed, as a benchmark (built, not run by ctest).
add_executable(tune_benchmark ${CMAKE_CURRENT_LIST_DIR}/tune_benchmark.cpp ${TUNE_TEST_SYNTH_SOURCES})
target_include_directories(tune_benchmark PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tune_benchmark PRIVATE benchmark::benchmark benchmark::benchmark_main PkgConfig::VORBISENC
    PkgConfig::TUNE_TEST_VORBIS Threads::Threads)

# The generated tune measured as the picture hears it (needs data/, made by the build).
plix_test(tune_meter_tests ${CMAKE_CURRENT_LIST_DIR}/tune_meter_test.cpp ${CMAKE_SOURCE_DIR}/tools/tunemeter/meter.cpp)
target_link_libraries(tune_meter_tests PRIVATE png_file PkgConfig::KISSFFT)
