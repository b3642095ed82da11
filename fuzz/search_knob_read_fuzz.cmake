qvx_fuzz(search_knob_read_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/search_knob_read_fuzz.cpp
         DEPS controller CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/search_knob_read)
