# SPDX-License-Identifier: MIT
# Run by CPack (CPACK_POST_BUILD_SCRIPTS) on the zip it made: rewrites it with the entries in
# name order and the time of the last commit on each, so that the same commit gives the same
# bytes whenever and wherever it is packed. SOURCE_DATE_EPOCH wins when set; outside a git
# checkout without it, packing fails rather than making a zip that differs from build to build.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
    execute_process(COMMAND git log -1 --format=%ct
                    WORKING_DIRECTORY "${CPACK_VX_SOURCE_DIR}"
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
        set(epoch "")
    endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No commit time for the package: set SOURCE_DATE_EPOCH or package from "
                        "a git checkout.")
endif()
if(NOT CPACK_VX_PYTHON)
    message(FATAL_ERROR "Python 3 is needed to make the package reproducible.")
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND "${CPACK_VX_PYTHON}" "${CPACK_VX_SOURCE_DIR}/cmake/reproducible_zip.py"
                            "${package}" "${epoch}"
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Could not rewrite ${package}.")
    endif()
endforeach()
