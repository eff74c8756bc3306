target_sources(plix PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/fatal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/globals.cpp
)
