# Shared build settings: warnings, sanitizers, ccache, and helpers for libraries and tests.

find_program(QVX_CCACHE ccache)
if(QVX_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QVX_CCACHE})
endif()

set(QVX_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports impossible overlaps inside libstdc++'s own string concatenation at -O2
    # (a known false positive of -Wrestrict); clang builds keep the check-free warning set.
    list(APPEND QVX_WARNINGS -Wno-restrict)
endif()

if(QVX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

set(QVX_IS_CLANG OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(QVX_IS_CLANG ON)
endif()

# lld links the sanitized programs, with their debug information, several times faster than the
# system linker; it is used wherever the compiler can drive it (scripts/install-deps installs it).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QVX_HAVE_LLD)
if(QVX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Unity build: a library's or test program's files are compiled a batch at a time, each batch one
# compiler run that parses the shared headers (the station's, GoogleTest's, the standard library's)
# once and emits their inline code once, instead of once per file. Files of one batch share a
# translation unit, so the names in their anonymous namespaces must not clash. The libraries' files
# keep names of their own (a helper two files share is declared once, in a header of the folder),
# so any of them may share a batch with any other; a file that cannot (the kernel's and the C
# library's declarations of one structure) is named UNITY_ALONE (compiled by itself) where its
# target is declared. The test programs' files keep names of their own the same way (a helper
# several share lives in tests/support/ or the folder's fixture header); UNITY_APART (batched with
# the other APART files only) remains for a file that cannot share a batch. The batches follow the
# order of SOURCES, so adding a file moves later files into the next batch: a new clash shows as a
# "redefinition" or "ambiguous" error, mended by renaming the helper. Two files' overloads of one
# name would compile together and could quietly call the other file's: give each its own name.
# QVX_UNITY=OFF compiles every file alone, which also checks that each file includes what it uses.
option(QVX_UNITY "Compile the libraries' and test programs' files in batches (unity build)" ON)
# Sixteen library files a batch cost an eighth less than two batches of eight (the shared headers
# parsed and their inline code emitted once), and keep the largest batch short enough for the
# chain of libraries below the test programs.
set(QVX_UNITY_BATCH 16 CACHE STRING "Source files per unity batch of a library")
# A test program's files are small and compiled without optimisation (below), so a batch's cost is
# mostly the headers it parses: every test program is one batch (the largest has 27 files; one
# batch costs about seven eighths of two), and no two test files of a program may define a helper
# of the same name outside a class.
set(QVX_UNITY_TEST_BATCH 32 CACHE STRING "Source files per unity batch of a test program")

# qvx_unity_batches(target SOURCES s... [APART s...] [ALONE s...] [BATCH n]): groups the target's
# SOURCES into batches of n (QVX_UNITY_BATCH unless given) in their order, the APART files into
# batches of their own, and leaves the ALONE files (and any source added to the target later)
# compiled by themselves.
function(qvx_unity_batches target)
    cmake_parse_arguments(ARG "" "BATCH" "SOURCES;APART;ALONE" ${ARGN})
    if(NOT QVX_UNITY)
        return()
    endif()
    if(NOT ARG_BATCH)
        set(ARG_BATCH ${QVX_UNITY_BATCH})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    foreach(set IN ITEMS main apart)
        set(count 0)
        foreach(src IN LISTS ARG_SOURCES)
            if(src IN_LIST ARG_ALONE)
                continue()
            endif()
            if(src IN_LIST ARG_APART)
                set(member apart)
            else()
                set(member main)
            endif()
            if(NOT member STREQUAL set)
                continue()
            endif()
            math(EXPR batch "${count} / ${ARG_BATCH}")
            set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${target}_${set}_${batch})
            math(EXPR count "${count} + 1")
        endforeach()
    endforeach()
endfunction()

# A fuzz target learns where its inputs went only from the code that is instrumented for coverage;
# with its own file alone instrumented, libFuzzer sees nothing of the decoders it drives. So in a
# fuzz build every project library is compiled with the fuzzer's coverage (fuzzer-no-link: edge
# counters and comparison hooks, no fuzzer runtime); the fuzz targets link libFuzzer itself. The
# tests, tools and benchmarks link the same libraries: the sanitizer runtime they link (given again
# here for a fuzz build without QVX_SANITIZE) answers the coverage hooks with nothing.
set(QVX_FUZZ_COVERAGE OFF)
if(QVX_FUZZ AND QVX_IS_CLANG)
    set(QVX_FUZZ_COVERAGE ON)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()

# Include roots: the layers hold by the build, not by discipline. Headers are reached as
# "folder/header.h", but never from the source root: each library gets an include root of its own
# in the build tree (include_roots/<library>/) holding one link, named after its folder, to that
# folder. The root is a PUBLIC include path, so a library sees its own folder and the folders of
# the libraries it names (DEPS and PRIVATE_DEPS), and no other folder: including a header of a
# folder it does not name fails with "file not found". A library passes on to its users only its
# DEPS, the libraries whose headers its own headers include; what it uses only inside its sources
# (PRIVATE_DEPS) is linked but not seen by its users, who name it themselves if they include it.
# Tests, fuzz targets and benchmarks see their DEPS' folders the same way, plus the shared folders
# of their own (tests/, fuzz/) that qvx_source_roots gives them.
set(QVX_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)

# qvx_include_root(root folder [HEADERS h...]): makes root/<folder> a link to the source folder,
# or, with HEADERS, a folder of links to those headers of it only.
function(qvx_include_root root folder)
    cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
    set(link ${root}/${folder})
    set(target ${PROJECT_SOURCE_DIR}/${folder})
    if(IS_SYMLINK ${link})
        file(REMOVE ${link})
    elseif(IS_DIRECTORY ${link})
        file(REMOVE_RECURSE ${link})   # a folder of links to headers, made here before
    endif()
    if(ARG_HEADERS)
        file(MAKE_DIRECTORY ${link})
        foreach(header IN LISTS ARG_HEADERS)
            get_filename_component(header_name ${header} NAME)
            file(CREATE_LINK ${target}/${header_name} ${link}/${header_name} SYMBOLIC)
        endforeach()
    else()
        get_filename_component(parent ${link} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${target} ${link} SYMBOLIC)
    endif()
endfunction()

# qvx_source_roots(target folder...): a program outside the libraries (a test, fuzz target or
# benchmark) may include the headers of these shared source folders besides its DEPS' headers.
function(qvx_source_roots target)
    foreach(folder IN LISTS ARGN)
        set(root ${QVX_INCLUDE_ROOTS}/_${folder})
        if(NOT EXISTS ${root}/${folder})
            qvx_include_root(${root} ${folder})
        endif()
        target_include_directories(${target} PRIVATE ${root})
    endforeach()
endfunction()

# qvx_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [HEADERS ...]): one folder's library;
# its headers are reached as "folder/header.h" by itself and by the libraries and programs that
# depend on it. SOURCES are listed one a line (a new file is one line here; cmake/SourceCheck.cmake
# names at configure time a file of a folder that no target builds). DEPS are the libraries whose headers
# the library's own headers include, passed on to its users; PRIVATE_DEPS those its sources alone
# include. Where two libraries share a folder, the one that owns only part of it names its HEADERS.
function(qvx_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;HEADERS;UNITY_APART;UNITY_ALONE" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    qvx_unity_batches(${name} SOURCES ${ARG_SOURCES} APART ${ARG_UNITY_APART} ALONE ${ARG_UNITY_ALONE})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${QVX_INCLUDE_ROOTS}/${name})
    qvx_include_root(${root} ${folder} HEADERS ${ARG_HEADERS})
    target_include_directories(${name} PUBLIC ${root})
    target_compile_options(${name} PRIVATE ${QVX_WARNINGS})
    if(QVX_FUZZ_COVERAGE)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
    if(ARG_PRIVATE_DEPS)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
endfunction()

# The environment every test runs in, set on each CTest test, so that `ctest` alone (without
# scripts/test) runs the suite as CI does: windows on Qt's offscreen platform, nothing sent off
# this machine, and the sanitizers' settings, with the leak reports of Qt's and fontconfig's
# process-long caches suppressed (tests/lsan.supp).
set(QVX_TEST_ENVIRONMENT
    "QVX_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
    "QVX_LOOPBACK_ONLY=1"
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# What nearly every test file includes, parsed once for the whole test build (a precompiled
# header) instead of once per file: GoogleTest and the standard headers the tests use most; a GUI
# test program adds the Qt headers its files share. Each of the two headers is built once, by a
# target of its own (qvx_test_pch, qvx_gui_test_pch), and every test program reuses it. A
# precompiled header is only used by a compiler run with the same code-generation options as the
# one that built it: Qt wants position-independent code (-fPIC) of every program that links it,
# so every test program is compiled so, with or without Qt, and each can take either header.
# The test programs' own files are compiled without optimisation (QVX_TEST_OPTIMIZE): most of a
# test batch's compile time is the optimiser and code generation of its test bodies, which run
# once; the libraries they test keep the build type's optimisation, and the sanitizers check both
# alike. (A header precompiled with one optimisation level is refused by a compiler run with
# another, so the shared headers are built at the same level.)
set(QVX_TEST_OPTIMIZE -O0 CACHE STRING "Optimisation of the test programs' own files")
set(QVX_TEST_PRECOMPILED
    <gtest/gtest.h> <algorithm> <chrono> <filesystem> <fstream> <functional> <map> <memory>
    <optional> <set> <string> <string_view> <vector>)
set(QVX_GUI_TEST_PRECOMPILED <QApplication> <QImage> <QWidget>)

# qvx_test_pch(target [GUI]): the target that builds the shared precompiled header, made at its
# first use; its one source is an empty file.
function(qvx_test_pch target)
    cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
    if(TARGET ${target})
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/${target}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Builds the test programs' shared precompiled header (cmake/Project.cmake).\n")
    endif()
    add_library(${target} OBJECT ${source})
    target_compile_options(${target} PRIVATE ${QVX_WARNINGS} -fPIC ${QVX_TEST_OPTIMIZE})
    target_link_libraries(${target} PRIVATE GTest::gtest)
    set(headers ${QVX_TEST_PRECOMPILED})
    if(ARG_GUI)
        target_link_libraries(${target} PRIVATE Qt6::Widgets)
        target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
        list(APPEND headers ${QVX_GUI_TEST_PRECOMPILED})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# qvx_test(name SOURCES ... DEPS ... ENV ... [GUI]): one GoogleTest program (GUI: one that renders
# Qt windows, given the precompiled header with Qt's), each TEST registered with CTest (by its own
# name, Suite.Test, whichever program holds it) and run in QVX_TEST_ENVIRONMENT plus the ENV
# entries ("NAME=value" each). A folder's tests share one program (or a few), so that the test
# build links a few dozen programs, not one per file; CTest still runs each test alone in a
# process of its own.
function(qvx_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS;ENV;UNITY_APART;UNITY_ALONE" ${ARGN})
    find_package(GTest REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    qvx_unity_batches(${name} SOURCES ${ARG_SOURCES} APART ${ARG_UNITY_APART} ALONE ${ARG_UNITY_ALONE}
                      BATCH ${QVX_UNITY_TEST_BATCH})
    target_compile_options(${name} PRIVATE ${QVX_WARNINGS} -fPIC ${QVX_TEST_OPTIMIZE})
    qvx_source_roots(${name} tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    if(ARG_GUI)
        qvx_test_pch(qvx_gui_test_pch GUI)
        target_precompile_headers(${name} REUSE_FROM qvx_gui_test_pch)
    else()
        qvx_test_pch(qvx_test_pch)
        target_precompile_headers(${name} REUSE_FROM qvx_test_pch)
    endif()
    include(GoogleTest)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        TEST_LIST ${name}_TESTS
        DISCOVERY_TIMEOUT 60)
    # The environment is a list, which gtest_discover_tests' PROPERTIES cannot carry whole: a
    # script that CTest reads after the discovered tests sets it on every one of them.
    set(env ${QVX_TEST_ENVIRONMENT} ${ARG_ENV})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(WRITE ${script}
        "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# qvx_gui_test(name SOURCES ... DEPS ...): a test program that renders windows through the Qt front
# end on Qt's offscreen platform; nothing when the build has no GUI. The station's headers use
# words that Qt takes as keywords ("slots"), hence QT_NO_KEYWORDS.
function(qvx_gui_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;UNITY_APART;UNITY_ALONE" ${ARGN})
    if(NOT QVX_GUI OR NOT TARGET gui)
        return()
    endif()
    # Qt's test events (QTest) let a GUI test press and type as the operator does.
    find_package(Qt6 COMPONENTS Widgets Test REQUIRED)
    qvx_test(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} gui Qt6::Widgets Qt6::Test ENV "QT_QPA_PLATFORM=offscreen"
             UNITY_APART ${ARG_UNITY_APART} UNITY_ALONE ${ARG_UNITY_ALONE} GUI)
    target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS)
endfunction()

# qvx_fuzz(name SOURCES ... DEPS ... CORPUS dir): a libFuzzer target when built with clang and
# QVX_FUZZ, otherwise the same entry point driven by a small replay main. Either way CTest runs it
# briefly over its seed corpus.
function(qvx_fuzz name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${QVX_WARNINGS})
    qvx_source_roots(${name} fuzz)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    if(QVX_FUZZ_COVERAGE)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        # New inputs go to a working corpus in the build tree; the seeds in the source tree are
        # only read.
        set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
        file(MAKE_DIRECTORY ${work})
        add_test(NAME fuzz.${name}
            COMMAND ${name} -runs=2000 -max_total_time=10 -rss_limit_mb=2048 ${work} ${ARG_CORPUS})
    else()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
        add_test(NAME fuzz.${name} COMMAND ${name} ${ARG_CORPUS})
    endif()
    set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "${QVX_TEST_ENVIRONMENT}")
endfunction()

# A checker of the sources that the build's tests run (the house rules, the folders' floors): a
# tool of the build, not the product, so optimised and without the sanitizers it reads the whole
# tree in about a second a rule (ten times faster than in the sanitizer build's form).
function(qvx_source_checker target source)
    add_executable(${target} ${source})
    target_compile_options(${target} PRIVATE ${QVX_WARNINGS})
    if(QVX_IS_CLANG OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -O2 -fno-sanitize=all)
        target_link_options(${target} PRIVATE -fno-sanitize=all)
    endif()
endfunction()
