# The state helper that owns the GL's switches, and the one drawer of screen quads.
target_sources(plix_graphics PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/gl_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/quads.cpp
)
