# Writes OUTPUT, a header that defines KORR_BUILD_DATE_TIME as the date and
# time of the commit the source tree is at ("YYYY-MM-DD HH:MM", UTC), or
# SOURCE_DATE_EPOCH's when that is set; empty when neither is known. The
# file is rewritten only when the text changes, so a build of the same
# commit compiles nothing again and the compiler cache keeps its hits.
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT=<header> -P BuildDate.cmake
set(stamp "")
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
    find_program(git_program git)
    if(git_program)
        execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE failed ERROR_QUIET)
        if(failed)
            set(epoch "")
        endif()
    endif()
endif()
if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    string(TIMESTAMP stamp "%Y-%m-%d %H:%M" UTC)
endif()
set(text "// Written by the build (cmake/BuildDate.cmake).\n#pragma once\n#define KORR_BUILD_DATE_TIME \"${stamp}\"\n")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
else()
    set(old "")
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
endif()
