# Proves that the include roots (Project.cmake) hold the layers. Each case compiles a one-line
# source (syntax only) with the include paths one library has: a header of a folder the library
# does not depend on must be "not found", and a header of a folder it does depend on must compile,
# so that the refusals are not the probe failing for some other reason.

# A target given the whole source tree as an include path sees every folder, whatever its DEPS:
# said at configure time, naming the target, so that a new program or test does not open the
# layers unnoticed (qvx_source_roots gives a program the shared folders it needs).
function(qvx_check_include_paths dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(paths ${target} INCLUDE_DIRECTORIES)
        get_target_property(public_paths ${target} INTERFACE_INCLUDE_DIRECTORIES)
        foreach(path IN LISTS paths public_paths)
            if(path STREQUAL PROJECT_SOURCE_DIR OR path STREQUAL "${PROJECT_SOURCE_DIR}/")
                message(WARNING "${target} has the whole source tree on its include path and so "
                                "sees every folder; give it its DEPS and qvx_source_roots instead")
                break()
            endif()
        endforeach()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        qvx_check_include_paths(${sub})
    endforeach()
endfunction()
qvx_check_include_paths(${PROJECT_SOURCE_DIR})

if(NOT QVX_TESTS)
    return()
endif()

# qvx_layer_case(name library header REFUSED|SEEN)
function(qvx_layer_case name library header expect)
    if(NOT TARGET ${library})
        return()
    endif()
    set(src ${CMAKE_BINARY_DIR}/layer_probes/${name}.cpp)
    set(text "#include \"${header}\"\n")
    set(old "")
    if(EXISTS ${src})
        file(READ ${src} old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE ${src} "${text}")
    endif()
    # The library's include roots, its dependencies' included (other paths, such as the system's,
    # are not what is proven here).
    set(roots "$<FILTER:$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>,INCLUDE,/include_roots/>")
    add_test(NAME layers.${name}
        COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "-I$<JOIN:${roots},;-I>" ${src}
        COMMAND_EXPAND_LISTS)
    if(expect STREQUAL "REFUSED")
        string(REPLACE "." "\\." header_re "${header}")
        set_tests_properties(layers.${name} PROPERTIES
            PASS_REGULAR_EXPRESSION "${header_re}.*(file not found|No such file)")
    endif()
endfunction()

# The text module (the code pages, the characters, the one cut of IDs and descriptions) is the
# lowest layer: it sees no other folder, so every layer above may cut by its rules.
qvx_layer_case(text_cannot_include_platform text platform/ini_file.h REFUSED)
qvx_layer_case(server_link_sees_text_cut server_link text/text_cut.h SEEN)
# The core services know nothing of the station built on them.
qvx_layer_case(core_cannot_include_station core station/station.h REFUSED)
# The platform layer is below the forms model; the forms model and the core services stand side
# by side on the platform layer alone.
qvx_layer_case(platform_cannot_include_forms platform forms/forms.h REFUSED)
qvx_layer_case(forms_cannot_include_core forms core/settings_store.h REFUSED)
# The link's decoders write through ViewControls and never see a window control.
qvx_layer_case(server_link_cannot_include_forms server_link forms/forms_control.h REFUSED)
# The clip store lies below the SpotBase windows it feeds, and the router label lists below the
# station that reads them.
qvx_layer_case(vozavivav_cannot_include_spotbase vozavivav spotbase/spotbase_window.h REFUSED)
qvx_layer_case(router_labels_cannot_include_station router_labels station/station.h REFUSED)
qvx_layer_case(spotbase_sees_vozavivav spotbase vozavivav/vozavivav_store.h SEEN)
# One folder per device kind over the link they share: the link sees no kind, and no kind sees
# another's folder; the subsystem that joins the link with the decks' and routers' windows passes on
# none of them.
qvx_layer_case(device_link_cannot_include_deck device_link devices/deck/vtr_panels.h REFUSED)
qvx_layer_case(device_link_cannot_include_joining_subsystem device_link devices/device_link_subsystem.h REFUSED)
qvx_layer_case(deck_cannot_include_router deck devices/router/router_take_panel.h REFUSED)
qvx_layer_case(router_cannot_include_deck router devices/deck/vtr_panels.h REFUSED)
qvx_layer_case(converter_cannot_include_procamp converter devices/procamp/procamp_panel.h REFUSED)
qvx_layer_case(procamp_cannot_include_converter procamp devices/converter/converter_panel.h REFUSED)
# The external controller drives every kind through the routines they play (controller_roles.h):
# it sees none of their folders, and no kind sees the controller.
qvx_layer_case(controller_cannot_include_deck controller devices/deck/vtr_panels.h REFUSED)
qvx_layer_case(controller_cannot_include_joining_subsystem controller devices/device_link_subsystem.h REFUSED)
qvx_layer_case(device_link_cannot_include_controller device_link devices/controller/search_knob.h REFUSED)
qvx_layer_case(controller_sees_controller_roles controller device_link/controller_roles.h SEEN)
qvx_layer_case(automation_cannot_include_deck_through_devices automation devices/deck/vtr_panel.h REFUSED)
qvx_layer_case(deck_sees_device_link deck device_link/device_link.h SEEN)
qvx_layer_case(devices_sees_deck devices devices/deck/vtr_panels.h SEEN)
# The device wire stands below the station: it sees neither the station nor a window of the panel
# kit. The panel kit (every panel's window, parts and time-code label) stands on the station and
# the forms alone: it sees no device wire, no device kind and no channel panel; the parts the
# kinds' windows share see no kind.
qvx_layer_case(device_link_cannot_include_station device_link station/station.h REFUSED)
qvx_layer_case(device_link_cannot_include_panel_kit device_link panel_kit/panel_window.h REFUSED)
qvx_layer_case(panel_kit_cannot_include_device_link panel_kit device_link/device_link.h REFUSED)
qvx_layer_case(panel_kit_cannot_include_device_parts panel_kit devices/parts/unit_panel_window.h REFUSED)
qvx_layer_case(panel_kit_cannot_include_panels panel_kit panels/channel_panel.h REFUSED)
qvx_layer_case(device_parts_cannot_include_deck device_parts devices/deck/vtr_panels.h REFUSED)
qvx_layer_case(panel_kit_sees_station panel_kit station/view_windows.h SEEN)
qvx_layer_case(deck_sees_panel_kit deck panel_kit/panel_window.h SEEN)
qvx_layer_case(procamp_sees_device_parts procamp devices/parts/unit_panel_window.h SEEN)
qvx_layer_case(panels_see_panel_kit panels panel_kit/timecode_label.h SEEN)
# The controller's server keys stand beside the controller and above the channel panels whose hooks
# they use: neither the controller nor the panels see them.
qvx_layer_case(controller_cannot_include_server_keys controller devices/controller/server_keys/controller_server_keys.h REFUSED)
qvx_layer_case(panels_cannot_include_server_keys panels devices/controller/server_keys/controller_server_keys.h REFUSED)
qvx_layer_case(server_keys_see_panels controller_server_keys panels/channel_panels.h SEEN)
# The status outputs sit on the station, the link and the core services; the settings dialogs that
# edit their UMD settings and the automation that feeds their files reach them only through roles.
qvx_layer_case(settings_ui_cannot_include_status_outputs settings_ui status_outputs/status_outputs.h REFUSED)
qvx_layer_case(automation_cannot_include_status_outputs automation status_outputs/harkel.h REFUSED)
qvx_layer_case(status_outputs_sees_server_link status_outputs server_link/server_link.h SEEN)
# What a library uses only inside its sources it does not pass on: the station reads the router
# label lists, but a library built on the station sees them only if it names them itself.
qvx_layer_case(settings_ui_cannot_include_station_private_dep settings_ui router_labels/router_label_lists.h REFUSED)
# What a library depends on it sees, directly and through its dependencies' headers.
qvx_layer_case(station_sees_forms station forms/forms.h SEEN)
qvx_layer_case(devices_sees_platform_through_station devices platform/event_loop.h SEEN)
# The event editor sits above the EventBase store and the links it drives: nothing below it sees
# it, and it sees no device kind's folder.
qvx_layer_case(eventbase_cannot_include_editor eventbase editor/event_editor_window.h REFUSED)
qvx_layer_case(station_cannot_include_editor station editor/event_editor.h REFUSED)
qvx_layer_case(automation_cannot_include_editor automation editor/editor_rules.h REFUSED)
qvx_layer_case(editor_cannot_include_router_panel event_editor devices/router/router_take_panel.h REFUSED)
qvx_layer_case(editor_sees_eventbase event_editor eventbase/event_record.h SEEN)
# Tape digitizing sits above the server link and the device link it drives: neither sees it, and
# the windows that open a digitizing view do so through the role channel_views/ owns.
qvx_layer_case(server_link_cannot_include_digitize server_link digitize/digitizing.h REFUSED)
qvx_layer_case(devices_cannot_include_digitize devices digitize/digitizing.h REFUSED)
qvx_layer_case(deck_cannot_include_digitize deck digitize/digitizing_view.h REFUSED)
qvx_layer_case(digitize_sees_device_link digitize device_link/device_link.h SEEN)
# The segment list files are pure reading and writing on core/: they see no window, link or
# station, so both list views can share them.
qvx_layer_case(segment_lists_cannot_include_station segment_lists station/station.h REFUSED)
qvx_layer_case(segment_lists_cannot_include_forms segment_lists forms/forms.h REFUSED)
qvx_layer_case(segment_lists_sees_core segment_lists core/timecode.h SEEN)
# Server segmenting and tape digitizing stand side by side on the list window they share
# (list_views/): neither sees the other, the list window sees neither, and the link and the panels
# never see segmenting; the panels open it through their menu's role.
qvx_layer_case(digitize_cannot_include_segmenting digitize segmenting/segmenting.h REFUSED)
qvx_layer_case(segmenting_cannot_include_digitize segmenting digitize/digitizing.h REFUSED)
qvx_layer_case(list_views_cannot_include_digitize list_views digitize/digitize_run.h REFUSED)
qvx_layer_case(list_views_cannot_include_segmenting list_views segmenting/segmenting_view.h REFUSED)
qvx_layer_case(segmenting_sees_list_views segmenting list_views/segment_list_window.h SEEN)
qvx_layer_case(digitize_sees_list_views digitize list_views/segment_info_dialog.h SEEN)
qvx_layer_case(server_link_cannot_include_segmenting server_link segmenting/segmenting_view.h REFUSED)
qvx_layer_case(panels_cannot_include_segmenting panels segmenting/segmenting.h REFUSED)
qvx_layer_case(segmenting_sees_segment_lists segmenting segment_lists/vsc_file.h SEEN)
# The ID editors sit above the SpotBase windows and the link whose roles they play: nothing below
# them sees them, and they see the field family they share with the ID information window.
qvx_layer_case(spotbase_cannot_include_id_editors spotbase id_editors/add_id_window.h REFUSED)
qvx_layer_case(server_link_cannot_include_id_editors server_link id_editors/id_editors.h REFUSED)
qvx_layer_case(id_editors_see_id_fields id_editors spotbase/id_fields.h SEEN)
# Gang control sits above the channel panels whose parts it uses: nothing below sees it, and the
# panels' soft menu and the record follow-up reach it only through the roles they own.
qvx_layer_case(panels_cannot_include_gang panels gang/gang_window.h REFUSED)
qvx_layer_case(channel_views_cannot_include_gang channel_views gang/gang_control.h REFUSED)
qvx_layer_case(server_link_cannot_include_gang server_link gang/gang_state.h REFUSED)
# It reaches the automation's problem windows and the ID editors' memory through the station's
# roles, never their subsystems.
qvx_layer_case(gang_cannot_include_automation gang automation/automation.h REFUSED)
qvx_layer_case(gang_sees_panels gang panels/clip_drop.h SEEN)
# The QC view is a room of its own above the channel panels whose face and knob it shares: the
# panels, the channel views and the link never see it (they reach it through roles), and it sees
# the panels' parts.
qvx_layer_case(panels_cannot_include_qc panels qc/qc_view.h REFUSED)
qvx_layer_case(channel_views_cannot_include_qc channel_views qc/qc_views.h REFUSED)
qvx_layer_case(server_link_cannot_include_qc server_link qc/qc_views.h REFUSED)
qvx_layer_case(qc_sees_panel_face qc panels/panel_face.h SEEN)

# The folders' floors: beside the cases above, which prove the libraries' include roots, the
# checker (tests/rules/folder_floors.cpp) reads the include graph of every top folder, tests and
# tools too, against the floors of cmake/folder_floors.txt: a folder includes only the folders of
# the floors below its own, so no two folders include each other and none reaches up. The planted
# tree (tests/rules/planted/floors/) holds one upward include that is also a pair including each
# other and one include beside its floor; its misplaced list a folder on no floor and one not there.
qvx_source_checker(folder_floors ${PROJECT_SOURCE_DIR}/tests/rules/folder_floors.cpp)
set(planted_floors ${PROJECT_SOURCE_DIR}/tests/rules/planted)
add_test(NAME layers.folder_floors
    COMMAND folder_floors --root ${PROJECT_SOURCE_DIR} --floors ${PROJECT_SOURCE_DIR}/cmake/folder_floors.txt)
set_tests_properties(layers.folder_floors PROPERTIES
    PASS_REGULAR_EXPRESSION "folder-floors: [0-9]+ folder\\(s\\), [0-9]+ edge\\(s\\), 0 include\\(s\\) not downward, 0 pair\\(s\\)"
    FAIL_REGULAR_EXPRESSION "has no floor|is not there|malformed|two floors")
add_test(NAME layers.planted.folder_floors
    COMMAND folder_floors --root ${planted_floors}/floors --floors ${planted_floors}/floors.txt)
set_tests_properties(layers.planted.folder_floors PROPERTIES
    PASS_REGULAR_EXPRESSION "low/low_part.h:3: low/ \\(floor 0\\) includes mid/, which stands above it \\(floor 1\\)[^\n]*\nlow/ and mid/ include each other: low/low_part.h:3 and mid/mid_part.h:3\nmid/mid_part.cpp:3: mid/ \\(floor 1\\) includes side/, which stands beside it \\(floor 1\\), 2 time\\(s\\)\n.*folder-floors: 4 folder\\(s\\), 6 edge\\(s\\), 2 include\\(s\\) not downward, 1 pair\\(s\\) including each other")
add_test(NAME layers.planted.folder_floors_misplaced
    COMMAND folder_floors --root ${planted_floors}/floors --floors ${planted_floors}/floors_misplaced.txt)
set_tests_properties(layers.planted.folder_floors_misplaced PROPERTIES
    PASS_REGULAR_EXPRESSION "side/ has no floor[^\n]*\n[^\n]*gone/ is not there")
