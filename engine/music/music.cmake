# The music clock, the band energies and the file readers.
target_sources(plix PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/bands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/errors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/music.cpp
)
