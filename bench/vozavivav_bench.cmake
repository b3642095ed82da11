add_executable(vozavivav_bench ${CMAKE_CURRENT_SOURCE_DIR}/vozavivav_bench.cpp)
target_compile_options(vozavivav_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(vozavivav_bench tests)
target_link_libraries(vozavivav_bench PRIVATE vozavivav benchmark::benchmark)
