# Application: the statistics panel and its font.
target_sources(plix_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/glyphs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stats.cpp
)
