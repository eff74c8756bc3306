target_sources(plix_graphics PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/bind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/create.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jpeg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mipmaps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/targets.cpp
)
