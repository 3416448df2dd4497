# Helpers that keep every subsystem folder's CMake file to a few lines.
#
#   korr_library(<name> [DEPS ...] [PRIVATE_DEPS ...] [SOURCES ...] [INTERFACE])
#       A static library from the *.cpp files of its folders in cmake/Layers.txt
#       (not tests/); INTERFACE for a library of headers only.
#   korr_tests(<name> [DEPS ...] [GUI])
#       One GoogleTest executable from the tests/*.cpp of the library's folders,
#       registered with CTest; <name> is the library's name and "_tests".
#   korr_executable(<name> [DEPS ...] SOURCES ...)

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
        list(APPEND KORR_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
        # The fuzzers follow coverage of the code they reach; test programs
        # need none.
        set(KORR_TEST_NO_COVERAGE -fno-sanitize=fuzzer-no-link)
    endif()
    add_compile_options(${KORR_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unity batches include source files, which g++ then judges as headers:
    # types of a file's anonymous namespace used by its tests' classes warn.
    add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-deprecated-copy
        -Wno-cast-function-type -Wno-subobject-linkage)
else()
    add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-deprecated-copy
        -Wno-unused-private-field -Wno-potentially-evaluated-expression)
endif()

function(korr_setup_pch)
    if(NOT KORR_PCH)
        return()
    endif()
    # Only headers found through system include paths: the compiled header
    # then does not depend on where the checkout lies, so clones in other
    # folders share compiler-cache hits (scripts/env.sh fixes the build folder).
    include(${PROJECT_SOURCE_DIR}/cmake/PchHeaders.cmake)
    add_library(korr_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    target_precompile_headers(korr_pch PRIVATE ${KORR_PCH_HEADERS})
    # The test programs' own: their optimisation, and GoogleTest, which every
    # test file includes.
    add_library(korr_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    target_compile_options(korr_test_pch PRIVATE ${KORR_TEST_OPTIMIZATION} ${KORR_TEST_NO_COVERAGE})
    target_link_libraries(korr_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(korr_test_pch PRIVATE ${KORR_PCH_HEADERS} ${KORR_TEST_PCH_HEADERS})
endfunction()

function(korr_use_pch target)
    if(KORR_PCH)
        target_precompile_headers(${target} REUSE_FROM korr_pch)
    endif()
endfunction()

# Compiles a test program's own sources (or the test entry points) as tests
# are: with the test optimisation, the test precompiled header and in unity
# batches.
function(korr_test_compile target)
    target_compile_options(${target} PRIVATE ${KORR_TEST_OPTIMIZATION} ${KORR_TEST_NO_COVERAGE})
    if(KORR_PCH AND KORR_TEST_PCH)
        target_precompile_headers(${target} REUSE_FROM korr_test_pch)
    elseif(KORR_PCH)
        target_precompile_headers(${target} REUSE_FROM korr_pch)
    endif()
    korr_use_unity(${target})
endfunction()

function(korr_use_unity target)
    if(KORR_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${KORR_UNITY_BATCH})
    endif()
endfunction()

function(korr_library name)
    cmake_parse_arguments(ARG "NO_PCH;INTERFACE" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
    get_property(folders GLOBAL PROPERTY KORR_LAYER_FOLDERS_${name})
    if(NOT folders)
        message(FATAL_ERROR "${name} is not in cmake/Layers.txt")
    endif()
    if(ARG_INTERFACE)
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    if(NOT ARG_SOURCES)
        # Every folder of the library's line in the order file.
        foreach(folder IN LISTS folders)
            file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
            list(APPEND ARG_SOURCES ${found})
        endforeach()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if(NOT ARG_NO_PCH)
        korr_use_pch(${name})
    endif()
    korr_use_unity(${name})
endfunction()

function(korr_tests name)
    cmake_parse_arguments(ARG "GUI" "" "DEPS;SOURCES" ${ARGN})
    # The library a test executable belongs to is its name without "_tests":
    # it may link that library and the ones below it.
    string(REGEX REPLACE "_tests$" "" owner ${name})
    if(NOT ARG_SOURCES)
        get_property(folders GLOBAL PROPERTY KORR_LAYER_FOLDERS_${owner})
        if(NOT folders)
            set(folders ${CMAKE_CURRENT_SOURCE_DIR})
        endif()
        foreach(folder IN LISTS folders)
            file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/tests/*.cpp)
            list(APPEND ARG_SOURCES ${found})
        endforeach()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY KORR_TEST_TARGETS ${name})
    set_property(GLOBAL PROPERTY KORR_TEST_OWNER_${name} ${owner})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} korr_gui_test_main)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} korr_test_main)
    endif()
    korr_test_compile(${name})
    set(data_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
        PROPERTIES ENVIRONMENT "KORR_TEST_DATA=${data_dir}")
endfunction()

function(korr_executable name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY KORR_PROGRAMS ${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    korr_use_pch(${name})
endfunction()

# A libFuzzer target: fuzz/<name>.cpp with its seed corpus in fuzz/corpus/<name>/.
function(korr_fuzzer name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    korr_use_pch(fuzz_${name})
    set_property(GLOBAL APPEND PROPERTY KORR_FUZZERS ${name})
endfunction()

function(korr_benchmark name)
    cmake_parse_arguments(ARG "NO_PCH" "" "DEPS" ${ARGN})
    add_executable(bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    if(NOT ARG_NO_PCH)
        korr_use_pch(bench_${name})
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
