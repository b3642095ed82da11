qvx_fuzz(segment_text_import_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/segment_text_import_fuzz.cpp DEPS segment_lists
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/segment_text_import)
