# The tune writer and its synthesizer.
set(PLIX_TUNE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/synth.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tune_voices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tune_render.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tune_score.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tune_ogg.cpp)
target_sources(assetgen PRIVATE ${PLIX_TUNE_SOURCES})
# The synthesizer works sample by sample through minutes of stereo: unoptimized it would
# take over a minute in a Debug build, so its sources are always optimized. Sanitizers
# still instrument them.
set_source_files_properties(${PLIX_TUNE_SOURCES} PROPERTIES COMPILE_OPTIONS -O2)
# vorbisenc's pkg-config entry leaves libvorbis and libogg, whose calls the writer makes
# directly, to the static case only.
pkg_check_modules(TUNE_VORBIS REQUIRED IMPORTED_TARGET vorbis ogg)
target_link_libraries(assetgen PRIVATE PkgConfig::TUNE_VORBIS)
# The tracks render on threads of their own.
target_link_libraries(assetgen PRIVATE Threads::Threads)
