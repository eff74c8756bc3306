# The setup dialog and the command line, end to end.
foreach(mode dialog-run dialog-exit dialog-keys cli-args cli-display)
    add_test(NAME e2e_${mode}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/dialog.sh $<TARGET_FILE:ombravel> ${mode}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e_${mode} PROPERTIES TIMEOUT 120)
endforeach()
