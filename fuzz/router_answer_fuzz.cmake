qvx_fuzz(router_answer_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/router_answer_fuzz.cpp
         DEPS device_server CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/router_answer)
