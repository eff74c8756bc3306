# The sound library: its core, the Vorbis decoder, the spectrum and the two outputs.
target_sources(platform_common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_vorbis.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_silent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_resample.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fft_kissfft.cpp
)
# dlopen, for quieting the ALSA library SDL loads.
target_link_libraries(platform_common PUBLIC ${CMAKE_DL_LIBS})
