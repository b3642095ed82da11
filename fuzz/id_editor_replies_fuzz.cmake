qvx_fuzz(id_editor_replies_fuzz
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/id_editor_replies_fuzz.cpp
    DEPS id_editors spotbase station server_link forms platform
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/id_editor_replies)
# A run leaves no station home behind in the temporary folder (the seeds given one by one, so
# that a libFuzzer build runs each once and writes nothing).
file(GLOB id_editor_replies_seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/id_editor_replies/*)
add_test(NAME fuzz.id_editor_replies_leaves_no_folder
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/tools/scripts/leaves_no_temp_folder_test.sh
                 $<TARGET_FILE:id_editor_replies_fuzz> ${id_editor_replies_seeds})
set_tests_properties(fuzz.id_editor_replies_leaves_no_folder PROPERTIES ENVIRONMENT "${QVX_TEST_ENVIRONMENT}")
