# The table of GL functions fetched at run time, shared by the engine and the shader
# runtime. It fetches through the window backend's context, so, like the runtime's GL side,
# it goes into each backend's archive, which every program links after the engine.
foreach(backend platform_sdl platform_headless)
    target_sources(${backend} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gl_loader.cpp)
endforeach()
