# The house rules as build tests beside the layer tests (rules.*): the checker
# (tests/rules/house_rules.cpp) reads the program's sources and fails a rule's test with the rule's
# one-line reason and every breach's file and line. Where a rule does not apply (the catalogue, the
# simulators, other wires, the edges) is in cmake/rule_places.txt, each place with its reason; the
# breaches that remain, each with its reason, in cmake/rule_exemptions.txt, where an entry that
# matches nothing any more fails too, so that the list only shrinks. The rules.planted.* tests
# run the checker on a planted tree (tests/rules/planted/) and demand exactly the planted
# breaches, so a rule that stops catching, or starts catching what it should not, fails the build's
# tests. (docs/ARCHITECTURE.md, "The house rules".)
if(NOT QVX_TESTS)
    return()
endif()

add_executable(house_rules ${PROJECT_SOURCE_DIR}/tests/rules/house_rules.cpp)
target_compile_options(house_rules PRIVATE ${QVX_WARNINGS})
# A tool of the build, not the product: optimised and without the sanitizers it reads the whole tree
# in about a second a rule (ten times faster than in the sanitizer build's form).
if(QVX_IS_CLANG OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(house_rules PRIVATE -O2 -fno-sanitize=all)
    target_link_options(house_rules PRIVATE -fno-sanitize=all)
endif()

set(QVX_RULES server-command-bytes timecode-text-arithmetic mutable-link-record bare-bool-run id-text-cut)
set(planted ${PROJECT_SOURCE_DIR}/tests/rules/planted)
# The planted breaches of each rule in the planted tree, in the order of QVX_RULES.
set(planted_counts 4 8 5 3 6)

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
