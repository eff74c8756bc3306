target_sources(plix_graphics PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/generators.cpp
    ${CMAKE_CURRENT_LIST_DIR}/particles.cpp
)
