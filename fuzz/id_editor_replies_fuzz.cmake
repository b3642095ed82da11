qvx_fuzz(id_editor_replies_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/id_editor_replies_fuzz.cpp
    DEPS id_editors spotbase station server_link forms platform
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/id_editor_replies)
