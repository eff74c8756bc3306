# The sound library's suite; the fixture encodes its own small Ogg files.
# The encoder calls libvorbis and libogg directly, which vorbisenc's flags leave out.
pkg_check_modules(VORBISCODEC REQUIRED IMPORTED_TARGET vorbis ogg)
add_library(sound_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_fixture.cpp)
target_link_libraries(sound_fixture PUBLIC GTest::gtest PkgConfig::VORBISENC PkgConfig::VORBISCODEC platform_common)
target_include_directories(sound_fixture PUBLIC ${CMAKE_SOURCE_DIR})

plix_test(sound_tests ${CMAKE_CURRENT_LIST_DIR}/sound_test.cpp)
target_link_libraries(sound_tests PRIVATE sound_fixture)

# Opening a tune with trailing junk against a plain copy of the bytes (built, not run by ctest).
plix_benchmark(sound_bench ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp)
target_link_libraries(sound_bench PRIVATE sound_fixture)
