# One program per layer made of every object of that layer and of the layers beneath it,
# and nothing above: a call from a lower layer into a higher one is an undefined symbol
# here, so the build fails where the layering is broken.
set(beneath_plix_base "")
set(beneath_plix_graphics plix_base)
set(beneath_plix_app plix_graphics plix_base)
foreach(layer plix_base plix_graphics plix_app)
    set(objects $<TARGET_OBJECTS:${layer}>)
    foreach(lower ${beneath_${layer}})
        list(APPEND objects $<TARGET_OBJECTS:${lower}>)
    endforeach()
    add_executable(${layer}_link_check ${CMAKE_SOURCE_DIR}/engine/layer_check.cpp ${objects})
    target_link_libraries(${layer}_link_check PRIVATE ${layer} platform_headless)
endforeach()
