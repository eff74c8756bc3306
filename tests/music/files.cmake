# The file readers the tune and the pictures share.
plix_test(files_tests ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp)
