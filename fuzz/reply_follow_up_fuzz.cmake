qvx_fuzz(reply_follow_up_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/reply_follow_up_fuzz.cpp
    DEPS automation server_link
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/reply_follow_up)
