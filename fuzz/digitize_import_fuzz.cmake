qvx_fuzz(digitize_import_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/digitize_import_fuzz.cpp DEPS segment_lists
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/digitize_import)
