qvx_fuzz(server_reply_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/server_reply_fuzz.cpp
    DEPS server_link
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/server_reply)
