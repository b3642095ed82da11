# qvx, the ingest station: the main window with the Qt front end, or the headless run.
set(QVX_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qvx_main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/station_subsystems.cpp)
if(QVX_GUI)
    list(APPEND QVX_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qvx_gui.cpp)
endif()
qvx_program(qvx "${QVX_SOURCES}" DEPS segmenting digitize qc gang controller_server_keys panels devices controller procamp converter settings_ui status_outputs automation event_editor id_editors eventbase spotbase station core)
