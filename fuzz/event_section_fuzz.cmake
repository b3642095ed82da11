qvx_fuzz(event_section_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/event_section_fuzz.cpp
         DEPS eventbase CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/event_section)
