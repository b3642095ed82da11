qvx_fuzz(ini_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ini_fuzz.cpp DEPS platform
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ini)
