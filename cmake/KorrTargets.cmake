# Helpers that keep every subsystem folder's CMake file to a few lines.
#
#   korr_library(<name> [DEPS ...] [PRIVATE_DEPS ...] [SOURCES ...] [INTERFACE])
#       A static library (shared with KORR_SHARED_LIBS) from the *.cpp files of its folders in cmake/Layers.txt
#       (not tests/); INTERFACE for a library of headers only.
#   korr_tests(<name> [DEPS ...] [GUI] [PROPERTIES <test property> <value> ...])
#       One GoogleTest executable from the tests/*.cpp of the library's folders,
#       registered with CTest; <name> is the library's name and "_tests".
#       A second program of a library names it with OWNER and its SOURCES.
#   korr_executable(<name> [DEPS ...] SOURCES ...)
#
# With KORR_TEST_WHOLE_PROGRAMS on, each test program is one CTest test.
# With KORR_TESTS off the test programs and their helpers (targets built only
# from tests/ or testing/ sources) are left out of the default build.
# With KORR_HEADER_CHECK on, every library's public headers (the *.h files of
# its folders) are each compiled alone in a translation unit of their own.

# Thin static libraries: an archive names its object files instead of holding
# a copy of them (the linker reads them where they lie in the build folder).
foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# lld links the many test programs in well under the time of the default
# linker, with either compiler.
find_program(KORR_LLD ld.lld)
if(KORR_LLD)
    add_link_options(-fuse-ld=lld)
endif()

if(KORR_SANITIZE)
    set(KORR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    if(KORR_FUZZ)
        # The fuzzers follow coverage of the code they reach: what
        # -fsanitize=fuzzer-no-link gives (edge counters, indirect calls,
        # comparisons, the table of edges, and the comparison functions left
        # to libFuzzer's hooks) but the stack depth, whose code at every
        # function entry took a tenth of the libraries' compile time and
        # which libFuzzer uses only as one more signal beside the edges.
        # Test programs need none.
        set(coverage inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
        list(APPEND KORR_SANITIZER_FLAGS -fsanitize-coverage=${coverage})
        foreach(function bcmp memcmp memmem strcasecmp strcasestr strcmp strncasecmp
                strncmp strstr)
            list(APPEND KORR_SANITIZER_FLAGS -fno-builtin-${function})
        endforeach()
        set(KORR_TEST_NO_COVERAGE -fno-sanitize-coverage=${coverage})
    endif()
    add_compile_options(${KORR_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()

# The aggregates here give their members defaults and are often filled from
# the front only ({id, label}): the rest keep their defaults, not a fault.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unity batches include source files, which g++ then judges as headers:
    # types of a file's anonymous namespace used by its tests' classes warn.
    add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-deprecated-copy
        -Wno-cast-function-type -Wno-subobject-linkage -Wno-missing-field-initializers)
else()
    add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-deprecated-copy
        -Wno-unused-private-field -Wno-potentially-evaluated-expression
        -Wno-missing-field-initializers)
endif()

# The sanitizer builds keep line tables (-g1) in the libraries, the program
# and the fuzz targets, where the faults their reports point at lie; the test
# programs' own code goes without (a frame of it names its function, and a
# failed expectation its file and line): their line tables took about a
# tenth of the time of compiling them.
set(KORR_TEST_DEBUG)
if(CMAKE_BUILD_TYPE STREQUAL "Debug" AND CMAKE_CXX_FLAGS_DEBUG MATCHES "-g1"
        AND (KORR_SANITIZE OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread"))
    set(KORR_TEST_DEBUG -g0)
endif()

function(korr_setup_pch)
    if(NOT KORR_PCH)
        return()
    endif()
    # Only headers found through system include paths: the compiled header
    # then does not depend on where the checkout lies, so clones in other
    # folders share compiler-cache hits (scripts/env.sh fixes the build folder).
    include(${PROJECT_SOURCE_DIR}/cmake/PchHeaders.cmake)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # The users name the header on the driver's -include, which finds the
        # compiled one beside it (as CMake's -Xclang -include-pch does) and is
        # a path the compiler cache makes relative to the checkout; CMake's
        # -Xclang form stays absolute, so no other clone could hit. The
        # compiled header keeps no time stamps, so a clone's fresh header
        # files do not make it stale.
        set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER> PARENT_SCOPE)
        set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH ${CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH}
            -Xclang -fno-pch-timestamp PARENT_SCOPE)
    endif()
    add_library(korr_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    target_precompile_headers(korr_pch PRIVATE ${KORR_PCH_HEADERS})
    # The test programs' own: their optimisation, and GoogleTest, which every
    # test file includes.
    add_library(korr_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    target_compile_options(korr_test_pch PRIVATE ${KORR_TEST_OPTIMIZATION} ${KORR_TEST_NO_COVERAGE}
        ${KORR_TEST_DEBUG})
    target_link_libraries(korr_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(korr_test_pch PRIVATE ${KORR_PCH_HEADERS} ${KORR_TEST_PCH_HEADERS})
    # The same two with the toolkit's headers, for the toolkit and
    # application layers (korr_folders_layer).
    add_library(korr_gui_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    target_precompile_headers(korr_gui_pch PRIVATE ${KORR_PCH_HEADERS} ${KORR_GUI_PCH_HEADERS})
    add_library(korr_gui_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    target_compile_options(korr_gui_test_pch PRIVATE ${KORR_TEST_OPTIMIZATION} ${KORR_TEST_NO_COVERAGE}
        ${KORR_TEST_DEBUG})
    target_link_libraries(korr_gui_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(korr_gui_test_pch PRIVATE
        ${KORR_PCH_HEADERS} ${KORR_GUI_PCH_HEADERS} ${KORR_TEST_PCH_HEADERS})
    # Built when a target that uses one is.
    foreach(pch korr_gui_pch korr_test_pch korr_gui_test_pch)
        set_target_properties(${pch} PROPERTIES EXCLUDE_FROM_ALL ON)
    endforeach()
    # Each compiled header gets the sum the compiler cache hashes it by
    # (scripts/pch-sum), the same in every clone.
    foreach(pch korr_pch korr_test_pch korr_gui_pch korr_gui_test_pch)
        set_target_properties(${pch} PROPERTIES CXX_COMPILER_LAUNCHER
            "${PROJECT_SOURCE_DIR}/scripts/pch-sum;${CMAKE_CXX_COMPILER_LAUNCHER}")
    endforeach()
endfunction()

# Sets <out> to GUI when one of the folders (relative to the root) lies in
# the toolkit or application layer, whose files get the precompiled header
# with the toolkit's headers (empty otherwise), for korr_use_pch.
function(korr_folders_layer out)
    set(layer)
    foreach(folder IN LISTS ARGN)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder})
        if(relative MATCHES "^(gui|app)/")
            set(layer GUI)
        endif()
    endforeach()
    set(${out} ${layer} PARENT_SCOPE)
endfunction()

# Sets <out> to GUI for a fuzz target or benchmark that links a library of
# the toolkit or application layers (empty otherwise), for korr_use_pch.
function(korr_deps_layer out)
    set(layer)
    foreach(dep IN LISTS ARGN)
        set(plain OFF)
        if(TARGET ${dep})
            get_target_property(plain ${dep} KORR_NO_TOOLKIT)
        endif()
        if(dep MATCHES "^(gui|app)_" AND NOT plain)
            set(layer GUI)
        endif()
    endforeach()
    set(${out} ${layer} PARENT_SCOPE)
endfunction()

#   korr_use_pch(<target> [GUI])
function(korr_use_pch target)
    cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
    if(KORR_PCH AND ARG_GUI)
        target_precompile_headers(${target} REUSE_FROM korr_gui_pch)
    elseif(KORR_PCH)
        target_precompile_headers(${target} REUSE_FROM korr_pch)
    endif()
endfunction()

# Names a file of the checkout or of the build in a test program's compile
# definitions: relative to the top of the build tree, where the test finds it
# at run time (korr::testing::inBuildTree). An absolute path would give each
# clone a compile command of its own, which the compiler cache cannot share.
#   korr_build_tree_path(<variable> <absolute path>)
#   korr_build_tree_file(<variable> <target>)   (the target's built file)
function(korr_build_tree_path variable path)
    file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${path})
    set(${variable} "${relative}" PARENT_SCOPE)
endfunction()
function(korr_build_tree_file variable target)
    set(${variable} "$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,${CMAKE_BINARY_DIR}>"
        PARENT_SCOPE)
endfunction()

# Compiles a test program's own sources (or the test entry points) as tests
# are: with the test optimisation, the test precompiled header and in unity
# batches.
#   korr_test_compile(<target> [GUI])
function(korr_test_compile target)
    cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
    target_compile_options(${target} PRIVATE ${KORR_TEST_OPTIMIZATION} ${KORR_TEST_NO_COVERAGE}
        ${KORR_TEST_DEBUG})
    set(prefix korr)
    if(ARG_GUI)
        set(prefix korr_gui)
    endif()
    if(KORR_PCH AND KORR_TEST_PCH)
        target_precompile_headers(${target} REUSE_FROM ${prefix}_test_pch)
    elseif(KORR_PCH)
        target_precompile_headers(${target} REUSE_FROM ${prefix}_pch)
    endif()
    korr_use_unity(${target})
endfunction()

# Marks a target for unity batches; korr_write_unity_batches makes them once
# every directory has set its source properties.
function(korr_use_unity target)
    if(KORR_UNITY)
        set_property(GLOBAL APPEND PROPERTY KORR_UNITY_TARGETS ${target})
    endif()
endfunction()

# The unity batches of every marked target: files of KORR_UNITY_BATCH C++
# sources each, in the order of the target's sources, that include their
# sources by their path from the repository root (which every target has on
# its include path). CMake's own batches include them by absolute path, so a
# clone in another folder sees other file contents and the compiler cache
# never serves it; these are the same in every clone. As CMake's, they leave
# out sources with SKIP_UNITY_BUILD_INCLUSION, HEADER_FILE_ONLY or options of
# their own, and sources outside the repository (generated ones).
function(korr_write_unity_batches)
    get_property(targets GLOBAL PROPERTY KORR_UNITY_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(kept)
        set(batch)
        set(batches)
        set(filled 0)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir}
                OUTPUT_VARIABLE path)
            set(batched FALSE)
            if(path MATCHES "\\.(cpp|cc|cxx)$" AND
               path MATCHES "^${PROJECT_SOURCE_DIR}/" AND
               NOT path MATCHES "^${PROJECT_BINARY_DIR}/")
                set(batched TRUE)
                foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED
                        COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
                    get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
                    if(value)
                        set(batched FALSE)
                    endif()
                endforeach()
            endif()
            if(NOT batched)
                list(APPEND kept ${source})
                continue()
            endif()
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
            string(APPEND batch "#include \"${relative}\"\n")
            math(EXPR filled "${filled} + 1")
            if(filled EQUAL KORR_UNITY_BATCH)
                list(APPEND batches "${batch}")
                set(batch)
                set(filled 0)
            endif()
        endforeach()
        if(batch)
            list(APPEND batches "${batch}")
        endif()
        set(units)
        set(index 0)
        foreach(content IN LISTS batches)
            set(unit ${binary_dir}/KorrUnity/${target}/unity_${index}.cxx)
            # Written only when it changes, so a configure run rebuilds nothing.
            file(CONFIGURE OUTPUT ${unit} CONTENT "// Generated: one unity batch of ${target}.\n${content}")
            list(APPEND units ${unit})
            math(EXPR index "${index} + 1")
        endforeach()
        set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${units})
    endforeach()
endfunction()

# Sets <out> to the chain of links by which <target> reaches the toolkit's
# GUI libraries (korr_wx_gui), empty when it does not; the answers are kept
# per target. wxBase (korr_wx_base) is not the toolkit.
function(korr_toolkit_chain out target)
    get_property(known GLOBAL PROPERTY KORR_TOOLKIT_CHAIN_${target} SET)
    if(known)
        get_property(chain GLOBAL PROPERTY KORR_TOOLKIT_CHAIN_${target})
        set(${out} "${chain}" PARENT_SCOPE)
        return()
    endif()
    set(chain)
    if(target STREQUAL "korr_wx_gui")
        set(chain korr_wx_gui)
    elseif(TARGET ${target})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        else()
            get_target_property(links ${target} LINK_LIBRARIES)
        endif()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(link MATCHES "^\\$<" OR NOT link MATCHES "^[A-Za-z0-9_:]+$")
                continue()
            endif()
            korr_toolkit_chain(below ${link})
            if(below)
                set(chain "${target} -> ${below}")
                break()
            endif()
        endforeach()
    endif()
    set_property(GLOBAL PROPERTY KORR_TOOLKIT_CHAIN_${target} "${chain}")
    set(${out} "${chain}" PARENT_SCOPE)
endfunction()

function(korr_library name)
    cmake_parse_arguments(ARG "NO_PCH;NO_TOOLKIT;INTERFACE" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
    get_property(folders GLOBAL PROPERTY KORR_LAYER_FOLDERS_${name})
    if(NOT folders)
        message(FATAL_ERROR "${name} is not in cmake/Layers.txt")
    endif()
    if(ARG_INTERFACE)
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        korr_header_check(${name} FOLDERS ${folders})
        return()
    endif()
    if(NOT ARG_SOURCES)
        # Every folder of the library's line in the order file.
        foreach(folder IN LISTS folders)
            file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
            list(APPEND ARG_SOURCES ${found})
        endforeach()
    endif()
    if(KORR_SHARED_LIBS)
        add_library(${name} SHARED ${ARG_SOURCES})
        set_property(GLOBAL APPEND PROPERTY KORR_SHARED_LIBRARY_FILES $<TARGET_FILE:${name}>)
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    korr_folders_layer(layer ${folders})
    # A library of the toolkit's folders that neither includes nor links the
    # toolkit gets the plain precompiled header: the toolkit's inline code
    # would otherwise reach its users' links.
    if(ARG_NO_TOOLKIT)
        set(layer)
        set_property(TARGET ${name} PROPERTY KORR_NO_TOOLKIT ON)
        # A library said to be without the toolkit must not link it, not
        # even through a library it uses.
        korr_toolkit_chain(chain ${name})
        if(chain)
            message(FATAL_ERROR "${name} is marked NO_TOOLKIT but links the toolkit: ${chain}")
        endif()
    endif()
    if(NOT ARG_NO_PCH)
        korr_use_pch(${name} ${layer})
    endif()
    korr_use_unity(${name})
    korr_header_check(${name} FOLDERS ${folders})
endfunction()

function(korr_tests name)
    cmake_parse_arguments(ARG "GUI;WAITS" "OWNER;SHARDS" "DEPS;SOURCES;PROPERTIES" ${ARGN})
    # The library a test executable belongs to is its name without "_tests"
    # (or OWNER, for a second program of a library): it may link that library
    # and the ones below it.
    string(REGEX REPLACE "_tests$" "" owner ${name})
    if(ARG_OWNER)
        set(owner ${ARG_OWNER})
    endif()
    get_property(folders GLOBAL PROPERTY KORR_LAYER_FOLDERS_${owner})
    if(NOT folders)
        file(RELATIVE_PATH folders ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    if(NOT ARG_SOURCES)
        foreach(folder IN LISTS folders)
            file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/tests/*.cpp)
            list(APPEND ARG_SOURCES ${found})
        endforeach()
    endif()
    if(KORR_TESTS)
        add_executable(${name} ${ARG_SOURCES})
    else()
        add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    endif()
    set_property(GLOBAL APPEND PROPERTY KORR_TEST_TARGETS ${name})
    set_property(GLOBAL PROPERTY KORR_TEST_OWNER_${name} ${owner})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} korr_gui_test_main)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} korr_test_main)
    endif()
    korr_folders_layer(layer ${folders})
    korr_test_compile(${name} ${layer})
    if(NOT KORR_TESTS)
        return()
    endif()
    set(data_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
    # With scripts/test's resource file a test program takes two of its
    # "processors" (two per job), and one that WAITS, most of its time on the
    # program it drives or on that program's time-outs, takes one: twice as
    # many of those run at a time as busy ones. Without the file CTest counts
    # each as one job.
    set(processors 2)
    if(ARG_WAITS)
        set(processors 1)
    endif()
    if(ARG_GUI)
        # A GUI test types through its display and copies it for screenshots,
        # so it has one to itself: CTest hands each a test display when given
        # scripts/test's resource file (several displays, several GUI tests at
        # once); the test main also locks the display it uses, so without the
        # file they take the one display in turn.
        list(APPEND ARG_PROPERTIES RESOURCE_GROUPS "displays:1,processors:${processors}")
    else()
        list(APPEND ARG_PROPERTIES RESOURCE_GROUPS "processors:${processors}")
    endif()
    if(KORR_TEST_WHOLE_PROGRAMS AND ARG_SHARDS)
        # A long program runs as SHARDS tests of its own, each a share of its
        # tests (GoogleTest's sharding), so that they run side by side and
        # none reaches the time limit alone.
        korr_test_cost(cost ${name})
        string(REGEX REPLACE "\\..*" "" cost "${cost}")
        math(EXPR cost "${cost} / ${ARG_SHARDS}")
        list(APPEND ARG_PROPERTIES COST ${cost})
        math(EXPR last "${ARG_SHARDS} - 1")
        foreach(shard RANGE ${last})
            add_test(NAME ${name}_${shard}
                COMMAND ${name} --gtest_brief=1
                    --gtest_output=json:${CMAKE_BINARY_DIR}/test-results/${name}_${shard}.json
                WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
            set_tests_properties(${name}_${shard} PROPERTIES
                ENVIRONMENT "KORR_TEST_DATA=${data_dir};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
                ${ARG_PROPERTIES})
        endforeach()
    elseif(KORR_TEST_WHOLE_PROGRAMS)
        korr_test_cost(cost ${name})
        list(APPEND ARG_PROPERTIES COST ${cost})
        add_test(NAME ${name}
            COMMAND ${name} --gtest_brief=1
                --gtest_output=json:${CMAKE_BINARY_DIR}/test-results/${name}.json
            WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "KORR_TEST_DATA=${data_dir}"
            ${ARG_PROPERTIES})
    else()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
            PROPERTIES ENVIRONMENT "KORR_TEST_DATA=${data_dir}" ${ARG_PROPERTIES})
    endif()
endfunction()

# The seconds each test program took in a whole-program run, from
# testing/test-costs.txt (0 for one not listed), read once here: CTest starts
# the costliest programs first, so that a long one never starts last and
# runs on alone. A build folder's own record of the tests' times, once CTest
# has run them there, takes over.
set(KORR_TEST_COSTS ${PROJECT_SOURCE_DIR}/testing/test-costs.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORR_TEST_COSTS})
if(EXISTS ${KORR_TEST_COSTS})
    file(STRINGS ${KORR_TEST_COSTS} korr_cost_lines REGEX "^[A-Za-z0-9_]+ [0-9.]+$")
    foreach(line IN LISTS korr_cost_lines)
        string(REPLACE " " ";" fields "${line}")
        list(GET fields 0 program)
        list(GET fields 1 seconds)
        set_property(GLOBAL PROPERTY KORR_TEST_COST_${program} ${seconds})
    endforeach()
endif()
function(korr_test_cost out name)
    get_property(seconds GLOBAL PROPERTY KORR_TEST_COST_${name})
    if(NOT seconds)
        set(seconds 0)
    endif()
    set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(korr_executable name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY KORR_PROGRAMS ${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    korr_folders_layer(layer ${folder})
    korr_use_pch(${name} ${layer})
endfunction()

# A libFuzzer target: fuzz/<name>.cpp with its seed corpus in fuzz/corpus/<name>/.
function(korr_fuzzer name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    korr_deps_layer(layer ${ARG_DEPS})
    korr_use_pch(fuzz_${name} ${layer})
    set_property(GLOBAL APPEND PROPERTY KORR_FUZZERS ${name})
endfunction()

function(korr_benchmark name)
    cmake_parse_arguments(ARG "NO_PCH" "" "DEPS" ${ARGN})
    add_executable(bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    if(NOT ARG_NO_PCH)
        korr_deps_layer(layer ${ARG_DEPS})
        korr_use_pch(bench_${name} ${layer})
    endif()
endfunction()

# Includes every *.cmake file of the current folder (one per fuzz target or
# benchmark), so parallel work never edits one shared list.
function(korr_include_fragments)
    file(GLOB fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
    list(SORT fragments)
    foreach(fragment ${fragments})
        include(${fragment})
    endforeach()
endfunction()

# The header check: korr_header_check builds one object library per library,
# <name>_header_check, of generated files that each include one header. It is
# not part of a build of everything: a change to a header many others include
# would compile all of those again.
function(korr_setup_header_check)
    if(KORR_HEADER_CHECK)
        add_custom_target(korr_header_check)
    endif()
endfunction()

#   korr_header_check(<target> FOLDERS <folder>... [TEST])
# Each *.h file of the folders (relative to the root) alone in a translation
# unit that sees what <target> sees, with the precompiled header every file of
# <target> gets (the test programs' one with TEST).
function(korr_header_check target)
    if(NOT KORR_HEADER_CHECK)
        return()
    endif()
    cmake_parse_arguments(ARG "TEST" "" "FOLDERS" ${ARGN})
    if(ARG_TEST AND NOT KORR_TESTS)
        return()
    endif()
    set(sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
            ${PROJECT_SOURCE_DIR}/${folder}/*.h)
        foreach(header IN LISTS headers)
            string(MAKE_C_IDENTIFIER ${header} id)
            set(unit ${CMAKE_BINARY_DIR}/header_check/${id}.cpp)
            # Written only when it changes, so a configure run rebuilds nothing.
            file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${header}\"\n")
            list(APPEND sources ${unit})
        endforeach()
    endforeach()
    if(NOT sources)
        return()
    endif()
    # Built only through korr_header_check (the test command builds it).
    add_library(${target}_header_check OBJECT EXCLUDE_FROM_ALL ${sources})
    target_link_libraries(${target}_header_check PRIVATE ${target})
    korr_folders_layer(layer ${ARG_FOLDERS})
    if(ARG_TEST)
        korr_test_compile(${target}_header_check ${layer})
    else()
        korr_use_pch(${target}_header_check ${layer})
    endif()
    # One file per header, never batched. The compiler checks each without
    # generating code (scripts/compile-only): what it is meant to find, a
    # header that does not compile alone, is found before code generation.
    set_target_properties(${target}_header_check PROPERTIES UNITY_BUILD OFF
        CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/scripts/compile-only;${CMAKE_CXX_COMPILER_LAUNCHER}")
    add_dependencies(korr_header_check ${target}_header_check)
endfunction()

# Targets built only from sources in a tests/ folder or in testing/ (the test
# entry points, fake libraries the tests load) are helpers of the tests: with
# KORR_TESTS off they are built only when something asks for them.
function(korr_exclude_test_helpers)
    if(KORR_TESTS)
        return()
    endif()
    set(pending ${PROJECT_SOURCE_DIR})
    while(pending)
        list(POP_FRONT pending dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND pending ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
                continue()
            endif()
            get_target_property(sources ${target} SOURCES)
            set(helper TRUE)
            foreach(source IN LISTS sources)
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE source)
                if(NOT source MATCHES "/tests/" AND
                   NOT source MATCHES "^${PROJECT_SOURCE_DIR}/testing/")
                    set(helper FALSE)
                    break()
                endif()
            endforeach()
            if(helper)
                set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
            endif()
        endforeach()
    endwhile()
endfunction()

# A shared library's private links stay its own, while a static library's
# reach every program that links it. Programs and tests rely on the latter
# (they call what a library below theirs links privately), so with
# KORR_SHARED_LIBS every library hands its links on to its users for linking
# alone, as a static library does.
function(korr_pass_on_private_links)
    if(NOT KORR_SHARED_LIBS)
        return()
    endif()
    get_property(names GLOBAL PROPERTY KORR_LAYERS)
    foreach(name IN LISTS names)
        if(NOT TARGET ${name})
            continue()
        endif()
        get_target_property(type ${name} TYPE)
        if(NOT type STREQUAL "SHARED_LIBRARY")
            continue()
        endif()
        get_target_property(links ${name} LINK_LIBRARIES)
        if(NOT links)
            continue()
        endif()
        foreach(link IN LISTS links)
            set_property(TARGET ${name} APPEND PROPERTY INTERFACE_LINK_LIBRARIES
                "$<LINK_ONLY:${link}>")
        endforeach()
    endforeach()
endfunction()

# The sanitizer builds keep only the debug information their reports need
# (-g1, line tables): korr_sanitizer_probe commits one fault per sanitizer it
# is built with and fails unless each report names the file and the line
# (CTest test sanitizer_reports; the test command also runs it under
# ThreadSanitizer). It is compiled as the test programs are, but with the
# line tables of the libraries.
function(korr_sanitizer_probe)
    if(NOT KORR_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread")
        return()
    endif()
    add_executable(korr_sanitizer_probe ${PROJECT_SOURCE_DIR}/cmake/sanitizer_probe.cpp)
    target_compile_options(korr_sanitizer_probe PRIVATE ${KORR_TEST_OPTIMIZATION}
        ${KORR_TEST_NO_COVERAGE})
    if(KORR_SANITIZE)
        target_compile_definitions(korr_sanitizer_probe PRIVATE KORR_PROBE_UBSAN=1)
    endif()
    find_package(Threads REQUIRED)
    target_link_libraries(korr_sanitizer_probe PRIVATE Threads::Threads)
    add_test(NAME sanitizer_reports COMMAND korr_sanitizer_probe)
endfunction()
