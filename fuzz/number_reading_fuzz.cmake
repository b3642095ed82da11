qvx_fuzz(number_reading_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/number_reading_fuzz.cpp DEPS core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/number_reading)
