add_executable(qc_view_bench ${CMAKE_CURRENT_SOURCE_DIR}/qc_view_bench.cpp)
target_compile_options(qc_view_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(qc_view_bench tests)
target_link_libraries(qc_view_bench PRIVATE qc panels benchmark::benchmark benchmark::benchmark_main)
