qvx_fuzz(umd_settings_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/umd_settings_fuzz.cpp DEPS core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/umd_settings)
