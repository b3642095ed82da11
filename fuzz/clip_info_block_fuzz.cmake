qvx_fuzz(clip_info_block_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/clip_info_block_fuzz.cpp
    DEPS server_link
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/clip_info_block)
