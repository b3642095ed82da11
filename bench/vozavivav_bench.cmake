add_executable(vozavivav_bench ${CMAKE_CURRENT_SOURCE_DIR}/vozavivav_bench.cpp)
target_compile_options(vozavivav_bench PRIVATE ${QVX_WARNINGS})
target_include_directories(vozavivav_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vozavivav_bench PRIVATE vozavivav benchmark::benchmark)
