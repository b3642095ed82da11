add_executable(eventbase_bench ${CMAKE_CURRENT_SOURCE_DIR}/eventbase_bench.cpp)
target_compile_options(eventbase_bench PRIVATE ${QVX_WARNINGS})
target_include_directories(eventbase_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(eventbase_bench PRIVATE eventbase benchmark::benchmark benchmark::benchmark_main)
