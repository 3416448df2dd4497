# The JavaScript engine: V8 10.2 as Debian's Node 18 library ships it, which
# scripts/setup-deps unpacks into .deps/node (apt refuses it beside another
# nodejs). Defines the target korr_v8: its headers (#include <v8.h>) and only
# libnode.so.108, found at run time through an rpath.
#
# Headers of another V8 (a newer nodejs's /usr/include/node) compile and even
# run small programs against this library, so the version is checked here.
# Node 18 was built without pointer compression, 31-bit Smis and the sandbox:
# a target that defined V8_COMPRESS_POINTERS, V8_31BIT_SMIS_ON_64BIT_ARCH or
# V8_SANDBOX* would abort V8::Initialize() with a configuration mismatch, so
# none may be defined.

set(KORR_NODE_PREFIX "${PROJECT_SOURCE_DIR}/.deps/node" CACHE PATH
    "Folder into which scripts/setup-deps unpacked libnode108 and libnode-dev")
set(KORR_V8_INCLUDE_DIR "${KORR_NODE_PREFIX}/usr/include/node")
set(KORR_V8_LIBRARY "${KORR_NODE_PREFIX}/usr/lib/x86_64-linux-gnu/libnode.so.108")

set(version_header "${KORR_V8_INCLUDE_DIR}/v8-version.h")
if(NOT EXISTS "${version_header}")
    message(FATAL_ERROR "V8 10.2 is missing: ${version_header} not found. Run "
        "scripts/setup-deps (it unpacks Debian's libnode108 and libnode-dev into "
        "${PROJECT_SOURCE_DIR}/.deps/node).")
endif()
file(STRINGS "${version_header}" lines REGEX "^#define V8_(MAJOR|MINOR)_VERSION ")
set(major "")
set(minor "")
foreach(line IN LISTS lines)
    if(line MATCHES "^#define V8_MAJOR_VERSION ([0-9]+)")
        set(major ${CMAKE_MATCH_1})
    elseif(line MATCHES "^#define V8_MINOR_VERSION ([0-9]+)")
        set(minor ${CMAKE_MATCH_1})
    endif()
endforeach()
if(NOT "${major}.${minor}" STREQUAL "10.2")
    message(FATAL_ERROR "${version_header} is V8 '${major}.${minor}', the build needs "
        "V8 10.2 (Debian's libnode-dev 18.x). Run scripts/setup-deps, or point "
        "KORR_NODE_PREFIX at a folder holding libnode108 and libnode-dev 18.x.")
endif()
if(NOT EXISTS "${KORR_V8_LIBRARY}")
    message(FATAL_ERROR "V8 10.2 is missing: ${KORR_V8_LIBRARY} not found. Run "
        "scripts/setup-deps (it unpacks Debian's libnode108 and libnode-dev into "
        "${PROJECT_SOURCE_DIR}/.deps/node).")
endif()

foreach(flag IN ITEMS CMAKE_CXX_FLAGS CMAKE_C_FLAGS)
    if("${${flag}}" MATCHES "V8_COMPRESS_POINTERS|V8_31BIT_SMIS_ON_64BIT_ARCH|V8_SANDBOX")
        message(FATAL_ERROR "${flag} defines a V8 configuration macro that Node 18's "
            "V8 was not built with: ${${flag}}")
    endif()
endforeach()

get_filename_component(v8_library_dir "${KORR_V8_LIBRARY}" DIRECTORY)
add_library(korr_v8 INTERFACE)
target_include_directories(korr_v8 SYSTEM INTERFACE "${KORR_V8_INCLUDE_DIR}")
target_link_libraries(korr_v8 INTERFACE "${KORR_V8_LIBRARY}")
target_link_options(korr_v8 INTERFACE "LINKER:-rpath,${v8_library_dir}")
# Node's library is built without run-time type information: it has the
# classes' virtual tables but not their typeinfo. The undefined-behaviour
# sanitizer's virtual-pointer check names the typeinfo of every polymorphic
# class it checks, so code that uses the engine's classes would not link;
# that one check is left out there. (For the same reason a class of ours
# derived from an engine class, such as an array-buffer allocator, must be
# compiled with -fno-rtti.)
if(KORR_SANITIZE)
    target_compile_options(korr_v8 INTERFACE -fno-sanitize=vptr)
endif()
