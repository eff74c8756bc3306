# Application: start-up, checks, settings, input and the frame loop.
target_sources(plix_app PRIVATE
    ${CMAKE_SOURCE_DIR}/engine/app/shell/checks.cpp
    ${CMAKE_SOURCE_DIR}/engine/app/shell/hooks_install.cpp
    ${CMAKE_SOURCE_DIR}/engine/app/shell/init.cpp
    ${CMAKE_SOURCE_DIR}/engine/app/shell/input.cpp
    ${CMAKE_SOURCE_DIR}/engine/app/shell/loop.cpp
    ${CMAKE_SOURCE_DIR}/engine/app/shell/settings.cpp
)
