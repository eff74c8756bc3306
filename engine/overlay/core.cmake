target_sources(plix PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/font.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stats_counter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stats.cpp
)
