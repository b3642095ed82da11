# A program of its own (no Google Benchmark): it runs qvx itself and prints the medians and ratio.
add_executable(startup_bench ${CMAKE_CURRENT_SOURCE_DIR}/startup_bench.cpp)
target_compile_options(startup_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(startup_bench tests)
target_compile_definitions(startup_bench PRIVATE QVX_PROGRAM="$<TARGET_FILE:qvx>")
add_dependencies(startup_bench qvx)
target_link_libraries(startup_bench PRIVATE eventbase)
