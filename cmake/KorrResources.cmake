# Embedded resources: files compiled into a program as byte arrays, with a
# table of {kind, name, scale, resource name} records that the resource
# registry (core/foundation/resources/ResourceRegistry.h) reads at start-up.
#
#   korr_embed_resources(<target>
#       FILE <path> [NAME <name>] [KIND <kind>] [SCALE <percent>]
#       FILE ...)
#
# NAME defaults to the file's name; KIND to "png" for .png files and "string"
# otherwise; SCALE to 100 for "png" and 0 otherwise. Relative paths are taken
# from the current source folder. One kind, name and scale may be given once:
# a second file there would hide the first. The generated source is added to
# <target>; give an executable, so the linker keeps the registration.

set(KORR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)

function(korr_embed_resources target)
    set(entries "")
    set(files "")
    set(file "")
    set(pending "")
    # Flushes the entry being read into `entries`.
    macro(_korr_flush)
        if(file)
            if(NOT name)
                get_filename_component(name "${file}" NAME)
            endif()
            if(NOT kind)
                get_filename_component(ext "${file}" LAST_EXT)
                string(TOLOWER "${ext}" ext)
                if(ext STREQUAL ".png")
                    set(kind png)
                else()
                    set(kind string)
                endif()
            endif()
            if(scale STREQUAL "")
                if(kind STREQUAL "png")
                    set(scale 100)
                else()
                    set(scale 0)
                endif()
            endif()
            if(NOT IS_ABSOLUTE "${file}")
                set(file "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
            endif()
            foreach(field kind name)
                if("${${field}}" MATCHES "[|;\n\"\\\\]")
                    message(FATAL_ERROR "korr_embed_resources: bad ${field} '${${field}}'")
                endif()
            endforeach()
            if(NOT scale MATCHES "^-?[0-9]+$")
                message(FATAL_ERROR "korr_embed_resources: bad scale '${scale}'")
            endif()
            string(MD5 key "${kind}|${name}|${scale}")
            if(DEFINED seen_${key})
                message(FATAL_ERROR "korr_embed_resources(${target}): ${kind} '${name}' at scale "
                    "${scale} is given twice (${seen_${key}} and ${file})")
            endif()
            set(seen_${key} "${file}")
            string(APPEND entries "${kind}|${name}|${scale}|${file}\n")
            list(APPEND files "${file}")
        endif()
        set(file "")
        set(name "")
        set(kind "")
        set(scale "")
    endmacro()

    set(name "")
    set(kind "")
    set(scale "")
    foreach(arg IN LISTS ARGN)
        if(pending)
            set(${pending} "${arg}")
            set(pending "")
        elseif(arg STREQUAL "FILE")
            _korr_flush()
            set(pending file)
        elseif(arg STREQUAL "NAME")
            set(pending name)
        elseif(arg STREQUAL "KIND")
            set(pending kind)
        elseif(arg STREQUAL "SCALE")
            set(pending scale)
        else()
            message(FATAL_ERROR "korr_embed_resources: unexpected argument '${arg}'")
        endif()
    endforeach()
    _korr_flush()

    set(dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
    set(list_file ${dir}/${target}.resources)
    set(output ${dir}/${target}_resources.cpp)
    file(MAKE_DIRECTORY ${dir})
    # Replaced only when the list changes, so builds stay incremental.
    file(WRITE ${list_file}.new "${entries}")
    file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
    file(REMOVE ${list_file}.new)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DOUTPUT=${output} -P ${KORR_EMBED_SCRIPT}
        DEPENDS ${list_file} ${files} ${KORR_EMBED_SCRIPT}
        COMMENT "Embedding resources of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
    target_link_libraries(${target} PRIVATE core_foundation_resources platform_resources)
endfunction()
