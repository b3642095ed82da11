add_executable(digitize_bench ${CMAKE_CURRENT_SOURCE_DIR}/digitize_bench.cpp)
target_compile_options(digitize_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(digitize_bench tests)
target_link_libraries(digitize_bench PRIVATE digitize benchmark::benchmark benchmark::benchmark_main)
