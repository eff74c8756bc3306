# tunemeter: measures the band energies the picture reads from the tune, the readers'
# ranges, the loudness per section and where the sound ends (build/tunemeter). The
# measuring code is one file, built into the tool and into its test alike.
set(TUNEMETER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/meter.cpp)
add_executable(tunemeter ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${TUNEMETER_SOURCES})
target_include_directories(tunemeter PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tunemeter PRIVATE plix platform_headless png_file PkgConfig::KISSFFT)
set_target_properties(tunemeter PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
