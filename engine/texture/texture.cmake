target_sources(plix_graphics PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/graphics/texture/bind.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/texture/create.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/texture/jpeg.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/texture/mipmaps.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/texture/targets.cpp
)
