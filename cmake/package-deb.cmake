# SPDX-License-Identifier: MIT
# What a Debian user installs: vexelo_<version>_<arch>.deb with the native magnifier and gallery
# in /usr/bin, a desktop entry, the application icon and the licence, depending on Debian's Qt 6
# packages. `cmake --workflow --preset deb` configures, builds and packages it (build/linux).
#
# Included by the top-level CMakeLists.txt after the programs' targets are defined: it does
# nothing in a build without them (Windows, the headless test build).
#
# The icon is the one the Windows programs carry: tools/icongen draws it as a .ico at build
# time, ImageMagick turns that into a PNG. Dependencies: dpkg-shlibdeps reads them off the
# programs (the Qt, xcb and C++ runtime libraries); the Qt platform plugin that the programs
# load at run time (qt6-qpa-plugins) is named here, since no library links it.
include_guard(GLOBAL)

set(VX_DEB_MAGNIFIER orvalen)
set(VX_DEB_GALLERY orvalen-gallery)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT TARGET ${VX_DEB_MAGNIFIER}
   OR NOT TARGET ${VX_DEB_GALLERY})
    return()
endif()
include(GNUInstallDirs)
set(_VX_DEB_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
cmake_path(NORMAL_PATH _VX_DEB_SOURCE_ROOT)

# Debian's /usr, whatever the build tree's own install prefix says.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

install(TARGETS ${VX_DEB_MAGNIFIER} ${VX_DEB_GALLERY} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${_VX_DEB_SOURCE_ROOT}/packaging/linux/org.vexelo.Vexelo.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon, from the same generator as the .ico in Orvalen.exe. /usr/bin/convert: a
# stand-in `convert` may come first on PATH.
find_program(VX_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH
             DOC "ImageMagick's convert, which turns the .ico into the package's PNG icon")
if(NOT VX_CONVERT)
    message(FATAL_ERROR "ImageMagick's /usr/bin/convert is needed for the package's icon: "
                        "bash scripts/install-deps.sh")
endif()
set(icon_dir "${CMAKE_CURRENT_BINARY_DIR}/deb-icon")
add_executable(vx_deb_icongen "${_VX_DEB_SOURCE_ROOT}/tools/icongen/icongen.cpp")
set_target_properties(vx_deb_icongen PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${icon_dir}")
vx_warnings(vx_deb_icongen)
# No time stamp or other date in the PNG: the package has the same bytes for one commit.
add_custom_command(
    OUTPUT "${icon_dir}/org.vexelo.Vexelo.png"
    COMMAND vx_deb_icongen "${icon_dir}/Orvalen.ico"
    COMMAND "${VX_CONVERT}" "${icon_dir}/Orvalen.ico" -strip
            -define png:exclude-chunks=date,time "PNG32:${icon_dir}/org.vexelo.Vexelo.png"
    DEPENDS vx_deb_icongen
    COMMENT "Drawing the package's icon"
    VERBATIM)
add_custom_target(vx_deb_icon ALL DEPENDS "${icon_dir}/org.vexelo.Vexelo.png")
install(FILES "${icon_dir}/org.vexelo.Vexelo.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
# Debian wants the licence as the package's copyright file.
install(FILES "${_VX_DEB_SOURCE_ROOT}/LICENSE"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vexelo RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME vexelo)
set(CPACK_PACKAGE_VENDOR "Vexelo Project")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Vexelo Project <maintainers@vexelo.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.vexelo.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "always-on-top live screen magnifier")
# The long description under the summary (CPack indents it for the control file).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Vexelo keeps one window on top of every other and shows in it, enlarged\n"
    "to fill it, a part of the screen that you choose, refreshed ten times a\n"
    "second. The range is dragged out on a translucent overlay that covers\n"
    "every monitor.\n"
    "The package also holds orvalen-gallery, which shows the controls of the\n"
    "program's small control library.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # vexelo_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Appended to by dpkg-shlibdeps' findings.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The Japanese captions need a Japanese font; links open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE "${_VX_DEB_SOURCE_ROOT}/LICENSE")
include(CPack)
