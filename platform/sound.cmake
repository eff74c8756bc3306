# The sound library: its core, the Vorbis decoder, the spectrum and the two outputs.
target_sources(platform_common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_vorbis.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_silent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fft_kissfft.cpp
)
