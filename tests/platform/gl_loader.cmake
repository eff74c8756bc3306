# The shared GL function table and extension search, on the headless GL.
plix_test(gl_loader_test ${CMAKE_CURRENT_LIST_DIR}/gl_loader_test.cpp)
