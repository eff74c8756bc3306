plix_test(render_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/flags_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/viewport_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/overlays_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fixture_test.cpp
)
