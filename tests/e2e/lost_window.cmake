# The demo window or the display taken away from the running program, under Xvfb, with a
# helper that reads and sets the display's mode to see the desktop mode come back.
add_executable(display_mode ${CMAKE_CURRENT_LIST_DIR}/display_mode.cpp)
find_package(X11 REQUIRED)
target_link_libraries(display_mode PRIVATE X11::X11 X11::Xrandr)

foreach(mode destroyed killed)
    add_test(NAME e2e_window_${mode}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/lost_window.sh $<TARGET_FILE:ombravel> ${mode}
                     $<TARGET_FILE:display_mode>
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e_window_${mode} PROPERTIES TIMEOUT 60)
endforeach()
