add_executable(editor_bench ${CMAKE_CURRENT_SOURCE_DIR}/editor_bench.cpp)
target_compile_options(editor_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(editor_bench tests)
target_link_libraries(editor_bench PRIVATE event_editor eventbase router_labels benchmark::benchmark benchmark::benchmark_main)
