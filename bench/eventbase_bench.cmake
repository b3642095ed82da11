add_executable(eventbase_bench ${CMAKE_CURRENT_SOURCE_DIR}/eventbase_bench.cpp)
target_compile_options(eventbase_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(eventbase_bench tests)
target_link_libraries(eventbase_bench PRIVATE eventbase benchmark::benchmark benchmark::benchmark_main)
