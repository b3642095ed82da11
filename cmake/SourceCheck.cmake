# Every source file is listed by name in its folder's CMakeLists.txt, never globbed: the build
# says what it builds. The price of a list is a file added to a folder but not to the list, which
# would leave a library short of code or a folder's tests out of the suite without a word. So at
# configure time every .cpp of the folders is looked up among the sources of all targets, and one
# that no target builds stops the configure with its name. Checked in the full build only (GUI,
# tests and benchmarks on), where every file has a target.
if(NOT (QVX_GUI AND QVX_TESTS AND QVX_BENCH))
    return()
endif()

function(qvx_collect_sources dir out)
    set(all ${${out}})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
            list(APPEND all ${source})
        endforeach()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        qvx_collect_sources(${sub} all)
    endforeach()
    set(${out} ${all} PARENT_SCOPE)
endfunction()

set(QVX_BUILT_SOURCES)
qvx_collect_sources(${PROJECT_SOURCE_DIR} QVX_BUILT_SOURCES)
# A program's entry point for the fuzz targets of a build without libFuzzer: no target of a fuzz
# build compiles it.
set(QVX_UNBUILT_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)

set(QVX_UNLISTED)
foreach(folder IN LISTS QVX_FOLDERS ITEMS fuzz bench)
    foreach(root ${folder} tests/${folder})
        if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${root})
            continue()
        endif()
        # Only a look at the folder, not the list of what is built: no CONFIGURE_DEPENDS.
        file(GLOB_RECURSE present ${PROJECT_SOURCE_DIR}/${root}/*.cpp)
        foreach(file IN LISTS present)
            if(NOT file IN_LIST QVX_BUILT_SOURCES AND NOT file IN_LIST QVX_UNBUILT_SOURCES)
                file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
                list(APPEND QVX_UNLISTED ${name})
            endif()
        endforeach()
    endforeach()
endforeach()
if(QVX_UNLISTED)
    list(JOIN QVX_UNLISTED "\n  " names)
    message(FATAL_ERROR "These source files are built by no target; list each in its folder's "
                        "CMakeLists.txt (SOURCES of its library or test program):\n  ${names}")
endif()
