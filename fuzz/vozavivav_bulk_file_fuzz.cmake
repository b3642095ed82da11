qvx_fuzz(vozavivav_bulk_file_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vozavivav_bulk_file_fuzz.cpp
    DEPS vozavivav
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/vozavivav_bulk_file)
