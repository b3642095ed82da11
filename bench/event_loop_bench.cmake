add_executable(event_loop_bench ${CMAKE_CURRENT_SOURCE_DIR}/event_loop_bench.cpp)
target_compile_options(event_loop_bench PRIVATE ${QVX_WARNINGS})
target_link_libraries(event_loop_bench PRIVATE platform benchmark::benchmark benchmark::benchmark_main)
