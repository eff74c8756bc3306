target_sources(plix_graphics PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/graphics/geometry/mesh.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/geometry/generators.cpp
    ${CMAKE_SOURCE_DIR}/engine/graphics/geometry/particles.cpp
)
