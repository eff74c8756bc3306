# Termination requests from outside (SIGTERM, SIGINT), for every program.
target_sources(platform_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/termination_posix.cpp)
