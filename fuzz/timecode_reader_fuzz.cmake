qvx_fuzz(timecode_reader_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/timecode_reader_fuzz.cpp
         DEPS device_server CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/timecode_reader)
