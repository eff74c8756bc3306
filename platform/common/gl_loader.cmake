# The fetched GL functions and the extension search, shared by the engine and the shader runtime.
target_sources(platform_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gl_loader.cpp)
