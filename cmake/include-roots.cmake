# SPDX-License-Identifier: MIT
# Include roots: each target sees only the headers it may use.
#
# Every header is named from the project root ("gui/Control.h", "platform/wapi.h"). With the
# project root as include directory any target could include anything, so each target gets a
# root of its own in the build tree instead, holding links to just its headers at their usual
# paths. A target sees its own root and the roots of what it links, so an include from a layer
# it may not use does not compile.
#   vx_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <file or folder, from the project root>...)
function(vx_include_root target scope)
    set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
    # Links only: removing them never touches what they point to.
    file(REMOVE_RECURSE ${root})
    foreach(path IN LISTS ARGN)
        if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
            message(FATAL_ERROR "vx_include_root(${target}): ${path} does not exist")
        endif()
        get_filename_component(parent ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} RESULT failed SYMBOLIC)
        if(failed)
            # Windows grants symbolic links only in developer mode or to administrators. The
            # build must still work there: it sees the whole tree, and the include_rules test
            # (run on Linux) keeps the layers honest.
            message(STATUS "vx_include_root(${target}): no symbolic links here (${failed}); "
                           "using the project root")
            target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
            return()
        endif()
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()
