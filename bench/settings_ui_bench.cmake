add_executable(settings_ui_bench ${CMAKE_CURRENT_SOURCE_DIR}/settings_ui_bench.cpp)
target_compile_options(settings_ui_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(settings_ui_bench tests)
target_link_libraries(settings_ui_bench PRIVATE settings_ui benchmark::benchmark benchmark::benchmark_main)
