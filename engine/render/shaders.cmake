# Shader programs: the runtime's start-up and loaders, and the edge pass the scenes share.
target_sources(plix_graphics PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/shaders.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/edge.cpp
)
