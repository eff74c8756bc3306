# The GL state helper against the state it leaves in a real context.
plix_test(gl_state_tests ${CMAKE_CURRENT_LIST_DIR}/gl_state_test.cpp)
