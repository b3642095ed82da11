add_executable(automation_bench ${CMAKE_CURRENT_SOURCE_DIR}/automation_bench.cpp)
target_compile_options(automation_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(automation_bench tests)
target_link_libraries(automation_bench PRIVATE automation benchmark::benchmark benchmark::benchmark_main)
