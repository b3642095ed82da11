qvx_fuzz(device_link_answer_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/device_link_answer_fuzz.cpp
    DEPS device_link
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/device_link_answer)
