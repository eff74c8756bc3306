# Base: fatal errors, the GL entry points, the globals and the hook record.
target_sources(plix_base PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/fatal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/globals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hooks.cpp
)
