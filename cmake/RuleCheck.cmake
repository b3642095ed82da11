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

# The deliberate-differences pages (docs/differences/): every row has its table's cells, and every
# cell is under 600 characters, one difference a row. rules.planted.docs runs the check on a planted
# page (tests/rules/planted/doc_tree/) and demands exactly its three breaches: a cell of 600
# characters, one of 600 two-byte characters, a row short of a cell; a cell of 599 two-byte
# characters and an escaped border pass.
qvx_source_checker(doc_check ${PROJECT_SOURCE_DIR}/tests/rules/doc_check.cpp)
add_test(NAME rules.docs COMMAND doc_check --root ${PROJECT_SOURCE_DIR})
add_test(NAME rules.planted.docs COMMAND doc_check --root ${planted}/doc_tree)
set_tests_properties(rules.planted.docs PROPERTIES PASS_REGULAR_EXPRESSION
    "01-planted.md:10: the \"what the code does instead\" cell has 600 characters[^\n]*\n[^\n]*01-planted.md:11: a row of 2 cells in a table of 3 columns\n[^\n]*01-planted.md:15: the \"what the code does instead\" cell has 600 characters[^\n]*\n[^\n]*1 page\\(s\\), 3 breach\\(es\\)")
set_tests_properties(rules.docs rules.planted.docs PROPERTIES ENVIRONMENT "${QVX_TEST_ENVIRONMENT}")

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
# qvx_planted_window(TEST FILE REFUSAL [MARKED] WRITES...): rules.planted.TEST.reads builds FILE as it
# is; rules.planted.TEST.<write> builds it with PLANTED_WRITE set to the write's number and passes
# only on a compiler error naming REFUSAL in FILE (MARKED: at the line the file marks "planted
# write N"). One build of the tree at a time: the planted builds share the build's own files.
function(qvx_planted_window test file refusal)
    cmake_parse_arguments(PARSE_ARGV 3 arg "MARKED" "" "WRITES")
    get_filename_component(name ${file} NAME_WE)
    file(READ ${file} text)
    add_library(${name}_reads OBJECT EXCLUDE_FROM_ALL ${file})
    target_link_libraries(${name}_reads PRIVATE server_link)
    add_test(NAME rules.planted.${test}.reads COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name}_reads)
    set(tests rules.planted.${test}.reads)
    set(number 0)
    foreach(write IN LISTS arg_WRITES)
        math(EXPR number "${number} + 1")
        set(line "[0-9]+")
        if(arg_MARKED)
            # The line of the write: the lines before its mark, plus one.
            string(FIND "${text}" "// planted write ${number}" mark)
            string(SUBSTRING "${text}" 0 ${mark} before)
            string(REGEX MATCHALL "\n" breaks "${before}")
            list(LENGTH breaks line)
            math(EXPR line "${line} + 1")
        endif()
        add_library(${name}_${write} OBJECT EXCLUDE_FROM_ALL ${file})
        target_link_libraries(${name}_${write} PRIVATE server_link)
        target_compile_definitions(${name}_${write} PRIVATE PLANTED_WRITE=${number})
        add_test(NAME rules.planted.${test}.${write}
            COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name}_${write})
        set_tests_properties(rules.planted.${test}.${write} PROPERTIES
            PASS_REGULAR_EXPRESSION "${name}.cpp:${line}:[0-9]+: error: [^\n]*${refusal}")
        list(APPEND tests rules.planted.${test}.${write})
    endforeach()
    set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK planted_window_build ENVIRONMENT "${QVX_TEST_ENVIRONMENT}")
endfunction()

qvx_planted_window(const_link_record ${planted}/compile/window_writes_link_record.cpp const
    WRITES channel state readings domain config status_bytes)
# The same for what the ID conversations keep while a conversation runs: a channel's record, the
# sub-clip variables, the gang window's flag, the clip the ID information window was asked to
# show and what its chain read of it are written only by the conversations (and a window's named
# request: AskSpotInfo for the clip). Each planted write must be refused at its own line, which the file marks
# "planted write N".
qvx_planted_window(id_conversation_record ${planted}/compile/window_writes_id_conversation.cpp "(const|private)" MARKED
    WRITES channel_flag channel_auto writable_channel sub_clip sub_clip_ended gang_open channel_text
           spot_info_held spot_info_channel spot_info_asked spot_info_answered spot_info_answers_held)
