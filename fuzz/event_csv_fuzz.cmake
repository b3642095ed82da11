qvx_fuzz(event_csv_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/event_csv_fuzz.cpp DEPS eventbase
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/event_csv)
