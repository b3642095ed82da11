qvx_fuzz(station_datagram_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/station_datagram_fuzz.cpp
         DEPS device_server core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/station_datagram)
qvx_source_roots(station_datagram_fuzz tests)
