add_executable(automation_bench ${CMAKE_CURRENT_SOURCE_DIR}/automation_bench.cpp)
target_compile_options(automation_bench PRIVATE ${QVX_WARNINGS})
target_include_directories(automation_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(automation_bench PRIVATE automation benchmark::benchmark benchmark::benchmark_main)
