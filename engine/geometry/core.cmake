target_sources(plix PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/scratch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/boxes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mathx.cpp
)
