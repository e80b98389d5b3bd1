# SPDX-License-Identifier: MIT
# What a Windows user downloads: Vexelo-<version>-win32.zip (win64 for a 64-bit build) with the
# stripped Orvalen.exe and Gallery.exe, the README and the licence, in one folder.
# `cmake --workflow --preset release` configures, builds and packages the 32-bit one.
#
# The zip is reproducible: the programs carry no time stamp (cmake/windows-exe.cmake), and
# once CPack has made the zip, cmake/reproducible-package.cmake rewrites it with its entries in
# name order, each with the time of the last commit (SOURCE_DATE_EPOCH when set, else
# `git log -1 --format=%ct`).
include_guard(GLOBAL)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
    return()
endif()

install(TARGETS Orvalen Gallery RUNTIME DESTINATION .)
# Stripped: the symbol table and the debug information of the static C runtime are more than
# half of each file. strip puts the current time into the PE header unless SOURCE_DATE_EPOCH
# says otherwise: 0, the same empty time stamp the linker leaves (--no-insert-timestamp).
if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "No strip for the release; set CMAKE_STRIP.")
endif()
install(CODE "
    foreach(exe Orvalen.exe Gallery.exe)
        execute_process(COMMAND \"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=0
                                \"${CMAKE_STRIP}\" --strip-all
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${exe}\"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR \"strip failed on \${exe}\")
        endif()
    endforeach()")
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
else()
    set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_PACKAGE_NAME Vexelo)
set(CPACK_PACKAGE_VENDOR "Vexelo Project")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "Vexelo-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "An always-on-top desktop magnifier for Windows")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR ZIP)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
find_package(Python3 COMPONENTS Interpreter)
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/reproducible-package.cmake")
# Read by that script when CPack runs (after the commit, not at configure time).
set(CPACK_VX_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_VX_PYTHON "${Python3_EXECUTABLE}")
include(CPack)
