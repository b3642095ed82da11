qvx_fuzz(router_take_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/router_take_fuzz.cpp
         DEPS device_server CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/router_take)
