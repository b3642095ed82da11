# The SpotBase window with a large catalogue, drawn by the Qt front end offscreen.
if(QVX_GUI AND TARGET gui)
    find_package(Qt6 COMPONENTS Widgets REQUIRED)
    add_executable(spotbase_bench ${CMAKE_CURRENT_SOURCE_DIR}/spotbase_bench.cpp)
    target_compile_options(spotbase_bench PRIVATE ${QVX_WARNINGS})
    target_compile_definitions(spotbase_bench PRIVATE QT_NO_KEYWORDS)
    qvx_source_roots(spotbase_bench tests)
    target_link_libraries(spotbase_bench PRIVATE spotbase gui equipment_sim Qt6::Widgets
                          benchmark::benchmark)
    # One short run with the test suite: the program measures and ends cleanly (its stations, and
    # the Qt application they hold, are gone before Qt's own teardown at exit).
    if(QVX_TESTS)
        add_test(NAME bench.spotbase_bench_runs_and_exits
            COMMAND spotbase_bench --benchmark_filter=BM_ScrollStep/100000$ --benchmark_min_time=0.01)
        set_tests_properties(bench.spotbase_bench_runs_and_exits PROPERTIES ENVIRONMENT "${QVX_TEST_ENVIRONMENT}")
    endif()
endif()
