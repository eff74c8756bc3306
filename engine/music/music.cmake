# Base: the file readers the pictures share. Application: the stream, clock and bands.
target_sources(plix_base PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/base/file_readers.cpp
)
target_sources(plix_app PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/app/music/bands.cpp
    ${CMAKE_SOURCE_DIR}/engine/app/music/clock.cpp
    ${CMAKE_SOURCE_DIR}/engine/app/music/errors.cpp
    ${CMAKE_SOURCE_DIR}/engine/app/music/music.cpp
)
