target_sources(plix PRIVATE ${CMAKE_CURRENT_LIST_DIR} / init_headless.cpp)
