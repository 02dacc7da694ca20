# Shared settings for every target the project builds itself.
include_guard(GLOBAL)

if(ZOLVO_FUZZ)
    # Everything the fuzz targets link is instrumented for coverage and checked. The function
    # type check is left out: clang 14 cannot emit it for coroutines.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(ZOLVO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings as errors and the library hardening flags, for our own code only.
function(zolvo_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
        -Wno-error=deprecated-declarations)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # g++ 12 reports std::optional and std::variant members as maybe-uninitialized
        # at -O2 where they are not (GCC bug 105562 and its kin).
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
    target_compile_definitions(${target} PRIVATE
        _GLIBCXX_ASSERTIONS
        QT_NO_CAST_FROM_ASCII
        QT_USE_QSTRINGBUILDER
        QT_NO_KEYWORDS
        QT_NO_FOREACH)
endfunction()

# zolvo_add_plugin(<name> SOURCES ... [LIBS ...]): the shared library plugin_zolvo_<name> that
# the host registers through its zolvo_<name>_register_with_registrar(ZoRegistrar*); none in
# logic-only builds.
function(zolvo_add_plugin name)
    cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
    if(ZOLVO_LOGIC_ONLY)
        return()
    endif()
    add_library(plugin_zolvo_${name} SHARED ${P_SOURCES})
    target_link_libraries(plugin_zolvo_${name} PRIVATE ${P_LIBS} engine_c_api)
    zolvo_target_defaults(plugin_zolvo_${name})
endfunction()

# zolvo_add_plugin_part(<name> PLUGIN <plugin> SOURCES ... [LIBS ...]): lib<name>.so, the heavy
# part of plugin_zolvo_<plugin>, which loads it from its own folder on first use
# (platform/common/library_beside.h); the program does not import it. None in logic-only builds.
function(zolvo_add_plugin_part name)
    cmake_parse_arguments(P "" "PLUGIN" "SOURCES;LIBS" ${ARGN})
    if(ZOLVO_LOGIC_ONLY)
        return()
    endif()
    add_library(${name} MODULE ${P_SOURCES})
    target_link_libraries(${name} PRIVATE ${P_LIBS})
    zolvo_target_defaults(${name})
    add_dependencies(plugin_zolvo_${P_PLUGIN} ${name})
endfunction()

# Adds every direct subfolder of the current source folder that has a CMakeLists.txt,
# in alphabetical order, so that new areas need no edit of their parent.
function(zolvo_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# zolvo_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [ENVIRONMENT ...] [XVFB])
# Every test runs offscreen with a per-test timeout; an XVFB test runs in a virtual X display
# of its own instead (label "xvfb"). Tests labelled "logic" need no widgets; only they are
# built in a logic-only build (ZOLVO_LOGIC_ONLY).
function(zolvo_add_test name)
    cmake_parse_arguments(T "XVFB" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 60)
    endif()
    if(ZOLVO_SANITIZE)
        # Checked code runs a few times slower. The GStreamer registry of a build is its own,
        # so that no build rescans the plug-ins another build's registry listed.
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
        list(PREPEND T_ENVIRONMENT "GST_REGISTRY=${CMAKE_BINARY_DIR}/gstreamer-registry.bin"
             "ZOLVO_SANITIZED=1")
    endif()
    if(ZOLVO_LOGIC_ONLY AND NOT "logic" IN_LIST T_LABELS)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    zolvo_target_defaults(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set(platform offscreen)
    if(T_XVFB)
        # Real windows: a virtual X display of the test's own, the toolkit's X11 platform.
        add_test(NAME ${name}
            COMMAND bash "${CMAKE_SOURCE_DIR}/tests/support/xvfb_run.sh" $<TARGET_FILE:${name}>)
        set(platform xcb)
        list(APPEND T_LABELS xvfb)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY ZOLVO_PCH_TESTS ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};ZOLVO_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZOLVO_BINARY_DIR=${CMAKE_BINARY_DIR};${T_ENVIRONMENT}")
endfunction()

# Precompiled headers. Parsing Qt, QtTest and QCoro dominates the compile time of a
# test (one source file each) and of the larger libraries, so:
# - tests share one precompiled header per set of Qt modules they reach: GCC only takes a
#   precompiled header whose macros (QT_GUI_LIB, QT_WIDGETS_LIB, ...) match the user's;
#   with -Winvalid-pch and -Werror a mismatch fails the build instead of passing unseen;
# - the libraries with many sources get one of their own.
# Only stable system, Qt and QCoro headers go in, never ours.
option(ZOLVO_PCH "Use precompiled headers" ON)
set_property(GLOBAL PROPERTY ZOLVO_PCH_TESTS "")

# Every target that <target> links, directly or through others (imported ones included).
function(_zolvo_link_closure target out)
    set(seen "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue t)
        if(t MATCHES "^\\$<LINK_ONLY:(.*)>$")
            set(t "${CMAKE_MATCH_1}")
        endif()
        if(t IN_LIST seen)
            continue()
        endif()
        # Targets imported in a subfolder are not visible here; their name is enough.
        list(APPEND seen "${t}")
        if(NOT TARGET "${t}")
            continue()
        endif()
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(libs "${t}" ${property})
            if(libs)
                list(APPEND queue ${libs})
            endif()
        endforeach()
    endwhile()
    set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The modules among those the precompiled headers look at that <target> reaches,
# as a short key ("gui_network_widgets_qcoro") and as link targets.
function(_zolvo_pch_modules target out_key out_libs)
    _zolvo_link_closure(${target} closure)
    set(key "")
    set(libs "")
    foreach(module Gui Network Widgets)
        if("Qt6::${module}" IN_LIST closure)
            string(TOLOWER ${module} lower)
            list(APPEND key ${lower})
            list(APPEND libs Qt6::${module})
        endif()
    endforeach()
    if("QCoro6::Core" IN_LIST closure)
        list(APPEND key qcoro)
        list(APPEND libs QCoro6::Core)
    endif()
    if(NOT key)
        set(key core)
    endif()
    list(JOIN key _ key)
    set(${out_key} "${key}" PARENT_SCOPE)
    set(${out_libs} "${libs}" PARENT_SCOPE)
endfunction()

# The headers worth precompiling for a target that reaches <libs>.
function(_zolvo_pch_headers libs out)
    set(headers <functional> <memory> <optional> <QJsonArray> <QJsonDocument> <QJsonObject>
        <QObject> <QPointer> <QString>)
    if("Qt6::Widgets" IN_LIST libs)
        list(APPEND headers <QWidget> <QLineEdit> <QBoxLayout> <QPainter>)
    endif()
    if("QCoro6::Core" IN_LIST libs)
        list(APPEND headers <QCoro/QCoroTask>)
    endif()
    set(${out} "${headers}" PARENT_SCOPE)
endfunction()

function(_zolvo_precompile_headers)
    if(NOT ZOLVO_PCH OR NOT TARGET Qt6::Test)
        return()
    endif()
    # Qt gives each test its folders as macros for QFINDTESTDATA, which no test of ours
    # uses; with them every folder would need its own precompiled header.
    set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
    find_package(QCoro6 REQUIRED COMPONENTS Core)

    get_property(tests GLOBAL PROPERTY ZOLVO_PCH_TESTS)
    set(keys "")
    foreach(test IN LISTS tests)
        _zolvo_pch_modules(${test} key libs)
        list(APPEND keys ${key})
        list(APPEND "members_${key}" ${test})
        set("libs_${key}" "${libs}")
    endforeach()
    list(REMOVE_DUPLICATES keys)
    foreach(key IN LISTS keys)
        # Building a precompiled header costs about as much as four tests save with it.
        list(LENGTH "members_${key}" count)
        if(count LESS 4)
            continue()
        endif()
        # The owner is an executable like the tests, so that it is compiled with the
        # same flags (-fPIE, sanitizers, warnings).
        set(owner zolvo_test_pch_${key})
        add_executable(${owner} "${CMAKE_SOURCE_DIR}/cmake/pch_owner.cpp")
        target_link_libraries(${owner} PRIVATE Qt6::Test ${libs_${key}})
        zolvo_target_defaults(${owner})
        _zolvo_pch_headers("${libs_${key}}" headers)
        target_precompile_headers(${owner} PRIVATE <QtTest> <QSignalSpy> <QTemporaryDir> ${headers})
        set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTORCC OFF
            RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/pch")
        # -pthread defines _REENTRANT, which the headers test; some tests get it through
        # their libraries, so all of them and the owner take it (glibc ignores it).
        target_compile_options(${owner} PRIVATE -pthread)
        foreach(test IN LISTS "members_${key}")
            target_precompile_headers(${test} REUSE_FROM ${owner})
            target_compile_options(${test} PRIVATE -pthread)
            # Tests include their moc output themselves, which leaves this file empty.
            get_target_property(test_binary_dir ${test} BINARY_DIR)
            set_source_files_properties("${test_binary_dir}/${test}_autogen/mocs_compilation.cpp"
                TARGET_DIRECTORY ${test} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endforeach()
    endforeach()

    # The libraries with the most sources get their own.
    foreach(library studio_logic studio_app ui devserver_core hosted core platform_media)
        if(TARGET ${library})
            _zolvo_pch_modules(${library} key libs)
            _zolvo_pch_headers("${libs}" headers)
            target_precompile_headers(${library} PRIVATE ${headers})
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _zolvo_precompile_headers)
