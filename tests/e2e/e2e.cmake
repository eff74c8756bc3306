# The real program under Xvfb with the dummy audio driver, and without any display.
foreach(mode display seek nodisplay)
    add_test(NAME e2e_${mode}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_demo.sh $<TARGET_FILE:ombravel> ${mode}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e_${mode} PROPERTIES TIMEOUT 120)
endforeach()
