add_executable(settings_bench ${CMAKE_CURRENT_SOURCE_DIR}/settings_bench.cpp)
target_compile_options(settings_bench PRIVATE ${QVX_WARNINGS})
target_link_libraries(settings_bench PRIVATE core benchmark::benchmark benchmark::benchmark_main)
