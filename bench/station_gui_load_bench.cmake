# The same busy station with its windows drawn by the Qt front end offscreen: a program of its own
# (no Google Benchmark), printing the processor time and the live widgets block by block.
if(QVX_GUI AND TARGET gui)
    find_package(Qt6 COMPONENTS Widgets REQUIRED)
    add_executable(station_gui_load_bench ${CMAKE_CURRENT_SOURCE_DIR}/station_gui_load_bench.cpp
                   ${PROJECT_SOURCE_DIR}/apps/station_subsystems.cpp)
    target_compile_options(station_gui_load_bench PRIVATE ${QVX_WARNINGS})
    target_compile_definitions(station_gui_load_bench PRIVATE QT_NO_KEYWORDS)
    qvx_source_roots(station_gui_load_bench tests apps)
    target_link_libraries(station_gui_load_bench PRIVATE segmenting digitize qc gang controller_server_keys panels
                          devices controller procamp converter settings_ui status_outputs automation event_editor
                          id_editors eventbase spotbase station core equipment_sim device_server gui Qt6::Widgets)
endif()
