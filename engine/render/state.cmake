# The state helper that owns the GL's switches, and the one drawer of screen quads.
target_sources(plix_graphics PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/gl_state.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/quads.cpp
)
