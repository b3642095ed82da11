qvx_fuzz(clip_store_link_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/clip_store_link_fuzz.cpp
    DEPS vozavivav server_link
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/clip_store_link)
