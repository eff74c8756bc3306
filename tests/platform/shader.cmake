# The shader runtime: the translator alone, and the runtime running programs on the GL.
plix_test(shader_translate_test ${CMAKE_CURRENT_LIST_DIR}/shader_translate_test.cpp)
plix_test(shader_runtime_test ${CMAKE_CURRENT_LIST_DIR}/shader_runtime_test.cpp)
