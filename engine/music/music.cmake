# Base: the file readers the pictures share. Application: the stream, clock and bands.
target_sources(plix_base PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/file_readers.cpp
)
target_sources(plix_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/bands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/errors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/music.cpp
)
