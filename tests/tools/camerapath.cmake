# The camera path generator, built from its own sources into its tests.
plix_test(camerapath_tests ${CMAKE_CURRENT_LIST_DIR}/camerapath_test.cpp ${camerapath_sources})
