# Base: the scratch arena and the math toolkit. Graphics: the box batches.
target_sources(plix_base PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/scratch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mathx.cpp
)
target_sources(plix_graphics PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/boxes.cpp
)
