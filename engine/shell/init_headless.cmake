target_sources(plix_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/init_headless.cpp)
