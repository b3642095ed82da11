qvx_fuzz(timecode_pair_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/timecode_pair_fuzz.cpp DEPS segment_lists
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/timecode_pair)
