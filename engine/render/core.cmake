target_sources(plix_graphics PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/flags.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/frame.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/viewport.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/picture.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/glow.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/render/glow_programs.cpp
)
