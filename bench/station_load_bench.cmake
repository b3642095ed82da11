# A program of its own (no Google Benchmark): prints the station's processor time block by block
# as the catalogue grows.
add_executable(station_load_bench ${CMAKE_CURRENT_SOURCE_DIR}/station_load_bench.cpp
               ${PROJECT_SOURCE_DIR}/apps/station_subsystems.cpp)
target_compile_options(station_load_bench PRIVATE ${QVX_WARNINGS})
qvx_source_roots(station_load_bench tests apps)
target_link_libraries(station_load_bench PRIVATE segmenting digitize qc gang controller_server_keys panels devices
                      controller procamp converter settings_ui status_outputs automation event_editor id_editors
                      eventbase spotbase station core equipment_sim)
