qvx_fuzz(meter_replies_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/meter_replies_fuzz.cpp
    DEPS channel_views server_link
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/meter_replies)
qvx_source_roots(meter_replies_fuzz tests)
