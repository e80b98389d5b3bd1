# SPDX-License-Identifier: MIT
# Warnings are errors on our own code, and only there (third-party code is compiled by its own
# rules). Every target of ours gets them the same way:
#
#   vx_warnings(<target>...)
include_guard(GLOBAL)

set(VX_WARNINGS -Wall -Wextra -Werror)

function(vx_warnings)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE ${VX_WARNINGS})
    endforeach()
endfunction()
