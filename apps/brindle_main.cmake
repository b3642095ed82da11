# brindle, the device server: its main window with the Qt front end, or the headless run.
set(BRINDLE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/brindle_main.cpp)
if(QVX_GUI)
    list(APPEND BRINDLE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/brindle_gui.cpp)
endif()
qvx_program(brindle "${BRINDLE_SOURCES}" DEPS device_server)
