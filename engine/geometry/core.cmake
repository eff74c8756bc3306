# Base: the scratch arena and the math toolkit. Graphics: the box batches.
target_sources(plix_base PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/base/scratch.cpp
    ${CMAKE_SOURCE_DIR}/engine/base/mathx.cpp
)
target_sources(plix_graphics PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/graphics/geometry/boxes.cpp
)
