add_executable(segmenting_bench ${CMAKE_CURRENT_SOURCE_DIR}/segmenting_bench.cpp)
target_compile_options(segmenting_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(segmenting_bench tests)
target_link_libraries(segmenting_bench PRIVATE segmenting benchmark::benchmark benchmark::benchmark_main)
