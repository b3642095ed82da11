qvx_fuzz(converter_stream_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/converter_stream_fuzz.cpp
    DEPS converter
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/converter_stream)
