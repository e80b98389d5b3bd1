# SPDX-License-Identifier: MIT
# How every Windows executable of the project is linked, whichever toolchain file (or none, with
# a native mingw-w64) configured the build. include() before the targets are defined.
#
# - Self-contained: the C and C++ runtimes and winpthread are linked in, so the programs need no
#   DLL beside them, only the ones every Windows has.
# - The oldest Windows the manifest lists (Vista, 6.0) as the subsystem and OS version, so the
#   loader's idea of the target system agrees with the manifest.
# - Reproducible: no link time stamp in the PE header, so two build trees of one commit give
#   the same bytes (the code holds no paths: release builds have no assertions).
include_guard(GLOBAL)

if(NOT MINGW)
    return()
endif()

set(VX_WINDOWS_SUBSYSTEM_VERSION 6.0)
string(REPLACE "." ";" _vx_subsystem "${VX_WINDOWS_SUBSYSTEM_VERSION}")
list(GET _vx_subsystem 0 _vx_major)
list(GET _vx_subsystem 1 _vx_minor)

# -static also makes the libraries named by the compiler driver itself (winpthread through
# libstdc++) static; the two -static-lib* options say the same for drivers that treat them apart.
add_link_options(
    -static -static-libgcc -static-libstdc++
    LINKER:--major-subsystem-version,${_vx_major},--minor-subsystem-version,${_vx_minor}
    LINKER:--major-os-version,${_vx_major},--minor-os-version,${_vx_minor}
    LINKER:--no-insert-timestamp)
