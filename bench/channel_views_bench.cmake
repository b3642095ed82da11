add_executable(channel_views_bench ${CMAKE_CURRENT_SOURCE_DIR}/channel_views_bench.cpp)
target_compile_options(channel_views_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(channel_views_bench tests)
target_link_libraries(channel_views_bench PRIVATE channel_views benchmark::benchmark
                      benchmark::benchmark_main)
