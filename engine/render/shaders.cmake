# Shader programs: the runtime's start-up and loaders, and the edge pass the scenes share.
target_sources(plix_graphics PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/shaders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edge.cpp
)
