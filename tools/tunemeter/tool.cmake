# tunemeter: measures the band energies the picture reads from the tune, the readers'
# ranges, the loudness per section and where the sound ends (build/tunemeter).
add_library(tunemeter_core STATIC ${CMAKE_CURRENT_LIST_DIR}/meter.cpp)
target_include_directories(tunemeter_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tunemeter_core PUBLIC plix platform_headless PkgConfig::PNG PkgConfig::KISSFFT)
add_executable(tunemeter ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(tunemeter PRIVATE tunemeter_core)
set_target_properties(tunemeter PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
