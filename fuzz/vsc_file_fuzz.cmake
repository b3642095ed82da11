qvx_fuzz(vsc_file_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vsc_file_fuzz.cpp DEPS segment_lists
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/vsc_file)
