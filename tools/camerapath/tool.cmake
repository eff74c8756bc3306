# camerapath writes demo/boxfield_path.cpp (committed) from the waypoints in
# tools/camerapath/waypoints.cpp; rerun it with `cmake --build build --target camerapath_write`.
set(camerapath_sources
    ${CMAKE_CURRENT_LIST_DIR}/camerapath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/waypoints.cpp
    ${CMAKE_SOURCE_DIR}/demo/boxfield_layout.cpp)
set(camerapath_sources ${camerapath_sources} PARENT_SCOPE) # for its tests
add_executable(camerapath ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${camerapath_sources})
target_link_libraries(camerapath PRIVATE plix platform_headless)
add_custom_target(camerapath_write
    COMMAND camerapath ${CMAKE_SOURCE_DIR}/demo/boxfield_path.cpp
    DEPENDS camerapath
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Writing demo/boxfield_path.cpp"
    VERBATIM)
