# The shader runtime: the program translator (lexer, parser, GLSL emitter) is shared; its
# GL side fetches entry points from the window backend's context, so it goes into each
# backend's archive, which every program links after the engine.
target_sources(platform_common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/shader_lexer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_parser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_parse_expr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_glsl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_emit_expr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_emit_call.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_emit_stmt.cpp
)
foreach(backend platform_sdl platform_headless)
    target_sources(${backend} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/shader_runtime_gl.cpp)
endforeach()
