add_executable(server_link_bench ${CMAKE_CURRENT_SOURCE_DIR}/server_link_bench.cpp)
target_compile_options(server_link_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(server_link_bench tests)
target_link_libraries(server_link_bench PRIVATE server_link equipment_sim benchmark::benchmark
                      benchmark::benchmark_main)
