# The shader runtime: the program translator (lexer, parser, GLSL emitter) and its GL side.
target_sources(platform_common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/shader_lexer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_parser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_glsl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_runtime_gl.cpp
)
