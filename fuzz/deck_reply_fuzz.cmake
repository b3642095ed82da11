qvx_fuzz(deck_reply_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/deck_reply_fuzz.cpp
         DEPS device_server core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/deck_reply)
