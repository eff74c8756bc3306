# The demo window or the display taken away from the running program, under Xvfb.
foreach(mode destroyed killed)
    add_test(NAME e2e_window_${mode}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/lost_window.sh $<TARGET_FILE:ombravel> ${mode}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e_window_${mode} PROPERTIES TIMEOUT 60)
endforeach()
