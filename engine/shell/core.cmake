# Base: fatal errors, the GL entry points, the globals and the hook record.
target_sources(plix_base PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/base/fatal.cpp
    ${CMAKE_SOURCE_DIR}/engine/base/gl.cpp
    ${CMAKE_SOURCE_DIR}/engine/base/globals.cpp
    ${CMAKE_SOURCE_DIR}/engine/base/hooks.cpp
)
