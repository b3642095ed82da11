qvx_fuzz(procamp_reply_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/procamp_reply_fuzz.cpp
    DEPS procamp
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/procamp_reply)
