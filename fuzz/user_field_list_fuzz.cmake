qvx_fuzz(user_field_list_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user_field_list_fuzz.cpp
         DEPS spotbase CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/user_field_list)
