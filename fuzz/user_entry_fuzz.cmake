qvx_fuzz(user_entry_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user_entry_fuzz.cpp DEPS core
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/user_entry)
