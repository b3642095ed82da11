# The house rules as build tests beside the layer tests (rules.*): the checker
# (tests/rules/house_rules.cpp) reads the program's sources and fails a rule's test with the rule's
# one-line reason and every breach's file and line. Where a rule does not apply (the catalogue, the
# simulators, other wires, the edges) is in cmake/rule_places.txt, each place with its reason; the
# breaches that remain, each with its reason, in cmake/rule_exemptions.txt, where an entry that
# matches nothing any more fails too, so that the list only shrinks. The rules.planted.* tests
# run the checker on a planted tree (tests/rules/planted/) and demand exactly the planted
# breaches, so a rule that stops catching, or starts catching what it should not, fails the build's
# tests. (docs/architecture/02-house-rules.md.)
if(NOT QVX_TESTS)
    return()
endif()

qvx_source_checker(house_rules ${PROJECT_SOURCE_DIR}/tests/rules/house_rules.cpp)

set(QVX_RULES server-command-bytes timecode-text-arithmetic mutable-link-record bare-bool-run id-text-cut)
set(planted ${PROJECT_SOURCE_DIR}/tests/rules/planted)
# The planted breaches of each rule in the planted tree, in the order of QVX_RULES.
set(planted_counts 4 8 8 3 8)

foreach(rule count IN ZIP_LISTS QVX_RULES planted_counts)
    string(REPLACE "-" "_" name ${rule})
    add_test(NAME rules.${name}
        COMMAND house_rules --root ${PROJECT_SOURCE_DIR} --places ${PROJECT_SOURCE_DIR}/cmake/rule_places.txt
                --exemptions ${PROJECT_SOURCE_DIR}/cmake/rule_exemptions.txt --rule ${rule})
    add_test(NAME rules.planted.${name}
        COMMAND house_rules --root ${planted}/tree --places ${planted}/places.txt --rule ${rule})
    set_tests_properties(rules.planted.${name} PROPERTIES
        PASS_REGULAR_EXPRESSION "${rule}: 0 exempted, ${count} breach\\(es\\), 0 stale exemption\\(s\\)")
    set_tests_properties(rules.${name} rules.planted.${name} PROPERTIES ENVIRONMENT "${QVX_TEST_ENVIRONMENT}")
endforeach()

# An exemption that matches nothing fails; one without its reason, or of no rule, is refused; a
# place that is not there fails.
add_test(NAME rules.planted.stale_exemption
    COMMAND house_rules --root ${planted}/tree --places ${planted}/places.txt --exemptions ${planted}/exemptions.txt
            --rule bare-bool-run)
set_tests_properties(rules.planted.stale_exemption PROPERTIES
    PASS_REGULAR_EXPRESSION "stale exemption \\(qc/planted_bools.cpp, \"NoSuchCall[^\n]*\n[^\n]*1 exempted, 2 breach\\(es\\), 1 stale")
add_test(NAME rules.planted.malformed_exemption
    COMMAND house_rules --root ${planted}/tree --places ${planted}/places.txt --exemptions ${planted}/malformed.txt
            --rule bare-bool-run)
set_tests_properties(rules.planted.malformed_exemption PROPERTIES
    PASS_REGULAR_EXPRESSION "malformed: [^\n]*false\\) \\|\n[^\n]*malformed: [^\n]*no-such-rule")
add_test(NAME rules.planted.missing_place
    COMMAND house_rules --root ${planted}/tree --places ${planted}/places_missing.txt --rule bare-bool-run)
set_tests_properties(rules.planted.missing_place PROPERTIES
    PASS_REGULAR_EXPRESSION "qc/moved_away.cpp is not there")
set_tests_properties(rules.planted.stale_exemption rules.planted.malformed_exemption rules.planted.missing_place
    PROPERTIES ENVIRONMENT "${QVX_TEST_ENVIRONMENT}")

# The type keeps a window from changing a link record: a planted window that writes a record it took
# from the link's accessors (tests/rules/planted/compile/) must not compile. Each planted write is a
# target of its own, left out of the build; its test builds it and passes only on the compiler's
# refusal at the write. The same window without a write must build, so that a refusal is the
# write's and not the file's.
set(planted_window ${planted}/compile/window_writes_link_record.cpp)
add_library(planted_window_reads OBJECT EXCLUDE_FROM_ALL ${planted_window})
target_link_libraries(planted_window_reads PRIVATE server_link)
add_test(NAME rules.planted.const_link_record.reads
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target planted_window_reads)
set(planted_writes channel state readings domain config status_bytes)
foreach(write IN LISTS planted_writes)
    list(FIND planted_writes ${write} index)
    math(EXPR number "${index} + 1")
    add_library(planted_window_writes_${write} OBJECT EXCLUDE_FROM_ALL ${planted_window})
    target_link_libraries(planted_window_writes_${write} PRIVATE server_link)
    target_compile_definitions(planted_window_writes_${write} PRIVATE PLANTED_WRITE=${number})
    add_test(NAME rules.planted.const_link_record.${write}
        COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target planted_window_writes_${write})
    set_tests_properties(rules.planted.const_link_record.${write} PROPERTIES
        PASS_REGULAR_EXPRESSION "window_writes_link_record.cpp:[0-9]+:[0-9]+: error: [^\n]*const")
endforeach()
# One build of the tree at a time: the planted builds share the build's own files.
list(TRANSFORM planted_writes PREPEND rules.planted.const_link_record. OUTPUT_VARIABLE planted_write_tests)
set_tests_properties(rules.planted.const_link_record.reads ${planted_write_tests} PROPERTIES
    RESOURCE_LOCK planted_window_build ENVIRONMENT "${QVX_TEST_ENVIRONMENT}")

# The same for what the ID conversations keep while a conversation runs: a channel's record, the
# sub-clip variables and the gang window's flag are written only by the conversations (and a
# window's named request). Each planted write must be refused at its own line, which the file marks
# "planted write N".
set(planted_ids_window ${planted}/compile/window_writes_id_conversation.cpp)
file(READ ${planted_ids_window} planted_ids_text)
add_library(planted_ids_window_reads OBJECT EXCLUDE_FROM_ALL ${planted_ids_window})
target_link_libraries(planted_ids_window_reads PRIVATE server_link)
add_test(NAME rules.planted.id_conversation_record.reads
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target planted_ids_window_reads)
set(planted_ids_writes channel_flag channel_auto writable_channel sub_clip sub_clip_ended gang_open channel_text)
set(planted_ids_write_tests)
foreach(write IN LISTS planted_ids_writes)
    list(FIND planted_ids_writes ${write} index)
    math(EXPR number "${index} + 1")
    # The line of the write: the lines before its mark, plus one.
    string(FIND "${planted_ids_text}" "// planted write ${number}" mark)
    string(SUBSTRING "${planted_ids_text}" 0 ${mark} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks line)
    math(EXPR line "${line} + 1")
    add_library(planted_ids_window_writes_${write} OBJECT EXCLUDE_FROM_ALL ${planted_ids_window})
    target_link_libraries(planted_ids_window_writes_${write} PRIVATE server_link)
    target_compile_definitions(planted_ids_window_writes_${write} PRIVATE PLANTED_WRITE=${number})
    add_test(NAME rules.planted.id_conversation_record.${write}
        COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target planted_ids_window_writes_${write})
    set_tests_properties(rules.planted.id_conversation_record.${write} PROPERTIES
        PASS_REGULAR_EXPRESSION "window_writes_id_conversation.cpp:${line}:[0-9]+: error: [^\n]*(const|private)")
    list(APPEND planted_ids_write_tests rules.planted.id_conversation_record.${write})
endforeach()
set_tests_properties(rules.planted.id_conversation_record.reads ${planted_ids_write_tests} PROPERTIES
    RESOURCE_LOCK planted_window_build ENVIRONMENT "${QVX_TEST_ENVIRONMENT}")
