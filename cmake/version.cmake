# SPDX-License-Identifier: MIT
# The project version (project(... VERSION a.b.c.d)) is the only place a version is written.
# This file derives every form of it that the programs show and writes the generated files
# into ${VX_GENERATED_DIR}:
#   ProductVersion.h   numeric and text versions for the resource script (via ProductInfo.h)
#   Orvalen.manifest   the application manifest, whose assembly version is the file version
# and sets VX_ABOUT_VERSION, the short form the about dialog shows after the product name
# ("0.15" for 0.1.5.x: major, a dot, then minor and patch run together).
include_guard(GLOBAL)

set(VX_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")

foreach(part MAJOR MINOR PATCH TWEAK)
    set(VX_VERSION_${part} "${PROJECT_VERSION_${part}}")
    if(VX_VERSION_${part} STREQUAL "")
        set(VX_VERSION_${part} 0)
    endif()
endforeach()
set(VX_FILE_VERSION "${VX_VERSION_MAJOR}.${VX_VERSION_MINOR}.${VX_VERSION_PATCH}.${VX_VERSION_TWEAK}")
set(VX_PRODUCT_VERSION "${VX_VERSION_MAJOR}.${VX_VERSION_MINOR}.${VX_VERSION_PATCH}")
set(VX_ABOUT_VERSION "${VX_VERSION_MAJOR}.${VX_VERSION_MINOR}${VX_VERSION_PATCH}")

configure_file("${CMAKE_CURRENT_LIST_DIR}/ProductVersion.h.in" "${VX_GENERATED_DIR}/ProductVersion.h"
               @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/app/res/Orvalen.manifest.in"
               "${VX_GENERATED_DIR}/Orvalen.manifest" @ONLY)
