# What the GL state helper's skipping saves per frame, against sending every call.
demo_benchmark(gl_state_bench ${CMAKE_CURRENT_LIST_DIR}/gl_state_bench.cpp)
