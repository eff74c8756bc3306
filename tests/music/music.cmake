# The music clock's suite, on SDL's dummy audio driver and the offline clock.
plix_test(music_tests ${CMAKE_CURRENT_LIST_DIR}/music_test.cpp)
target_link_libraries(music_tests PRIVATE sound_fixture)

plix_benchmark(music_bench ${CMAKE_CURRENT_LIST_DIR}/music_bench.cpp)
target_link_libraries(music_bench PRIVATE sound_fixture)

# The picture's response to the tune: the demo on the headless GL, bands from the offline clock.
demo_test(music_picture_tests ${CMAKE_CURRENT_LIST_DIR}/music_picture_test.cpp)
