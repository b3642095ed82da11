qvx_fuzz(eventbase_file_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/eventbase_file_fuzz.cpp DEPS eventbase
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/eventbase_file)
