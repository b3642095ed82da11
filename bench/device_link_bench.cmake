add_executable(device_link_bench ${CMAKE_CURRENT_SOURCE_DIR}/device_link_bench.cpp)
target_compile_options(device_link_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(device_link_bench tests)
target_link_libraries(device_link_bench PRIVATE devices deck benchmark::benchmark benchmark::benchmark_main)
