# The SpotBase window with a large catalogue, drawn by the Qt front end offscreen.
if(QVX_GUI AND TARGET gui)
    find_package(Qt6 COMPONENTS Widgets REQUIRED)
    add_executable(spotbase_bench ${CMAKE_CURRENT_SOURCE_DIR}/spotbase_bench.cpp)
    target_compile_options(spotbase_bench PRIVATE ${QVX_WARNINGS})
    target_compile_definitions(spotbase_bench PRIVATE QT_NO_KEYWORDS)
    qvx_source_roots(spotbase_bench tests)
    target_link_libraries(spotbase_bench PRIVATE spotbase gui equipment_sim Qt6::Widgets
                          benchmark::benchmark benchmark::benchmark_main)
endif()
