qvx_fuzz(id_conversation_replies_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/id_conversation_replies_fuzz.cpp
    DEPS automation server_link
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/id_conversation_replies)
