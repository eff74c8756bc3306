# Application: the statistics panel and its font.
target_sources(plix_app PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/app/overlay/glyphs.cpp
    ${CMAKE_SOURCE_DIR}/engine/app/overlay/stats.cpp
)
