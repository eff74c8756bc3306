# The player as a user meets it, end to end under Xvfb (tests/e2e/player.sh).
foreach(mode readme window-size aspect loop keys fullscreen signals pause-bar benchmark)
    add_test(NAME e2e_player_${mode}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/player.sh $<TARGET_FILE:ombravel> ${mode}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e_player_${mode} PROPERTIES TIMEOUT 120)
endforeach()
