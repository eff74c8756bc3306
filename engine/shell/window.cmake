target_sources(plix_app PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/app/shell/window.cpp
)
