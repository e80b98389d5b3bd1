# SPDX-License-Identifier: MIT
"""The Debian package of the native programs, as dpkg sees it: its control fields (name,
version, architecture, dependencies on Debian's Qt 6 packages) and its files (both programs in
/usr/bin, stripped; a valid desktop entry that starts the magnifier; its icon; the licence),
and nothing outside /usr.

    VX_LINUX_BUILD_DIR=build/linux python3 -m unittest -v tests/resources/test_deb.py

The package is the vexelo_<version>_<arch>.deb that `cpack` made in that build tree
(`cmake --workflow --preset deb`). Without VX_LINUX_BUILD_DIR the tests skip; with it a missing package fails them.
"""

import glob
import os
import re
import shutil
import stat
import struct
import subprocess
import tempfile
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAMS = ("orvalen", "orvalen-gallery")
DESKTOP = "usr/share/applications/org.vexelo.Vexelo.desktop"
ICON = "usr/share/icons/hicolor/32x32/apps/org.vexelo.Vexelo.png"
COPYRIGHT = "usr/share/doc/vexelo/copyright"
# Libraries of Debian's Qt 6 that the programs link, and the platform plugin they load.
QT_PACKAGES = ("libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-qpa-plugins")


def project_version():
    with open(os.path.join(REPO, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(\w+ VERSION ([\d.]+)", f.read()).group(1)


def run(argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def the_package():
    build = os.environ.get("VX_LINUX_BUILD_DIR")
    if not build:
        raise unittest.SkipTest("VX_LINUX_BUILD_DIR is not set: no package to check")
    # Packages of older versions may lie beside it.
    pattern = f"vexelo_{project_version()}_*.deb"
    found = sorted(glob.glob(os.path.join(build, pattern)))
    if len(found) != 1:
        raise AssertionError(f"expected one {pattern} in {build}, found {found}: make it "
                             "with cmake --workflow --preset deb")
    return found[0]


def depends_names(field):
    """Package names of a Depends field, alternatives included, without versions."""
    return {re.match(r"\s*([a-z0-9][a-z0-9+.-]*)", alt).group(1)
            for part in field.split(",") for alt in part.split("|") if alt.strip()}


def parse_desktop(text):
    entries, group = {}, None
    for line in text.splitlines():
        if line.startswith("["):
            group = line.strip("[]")
        elif "=" in line and group == "Desktop Entry":
            key, value = line.split("=", 1)
            entries[key] = value
    return entries


def png_header(path):
    """(width, height, colour type) of a PNG."""
    with open(path, "rb") as f:
        head = f.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG")
    width, height, _depth, colour = struct.unpack(">IIBB", head[16:26])
    return width, height, colour


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = the_package()
        cls.tree = tempfile.mkdtemp(prefix="vx-deb-")
        cls.addClassCleanup(shutil.rmtree, cls.tree, True)
        run(["dpkg-deb", "-x", cls.deb, cls.tree])
        cls.fields = {}
        for name in ("Package", "Version", "Architecture", "Maintainer", "Section",
                     "Priority", "Depends", "Recommends", "Description", "Installed-Size"):
            cls.fields[name] = run(["dpkg-deb", "-f", cls.deb, name]).strip()
        # "-rwxr-xr-x root/root 12345 2026-12-12 20:00 ./usr/bin/orvalen"
        cls.entries = {}
        for line in run(["dpkg-deb", "-c", cls.deb]).splitlines():
            mode, owner, *_rest, path = line.split(None, 5)
            cls.entries[path.split(" -> ")[0].removeprefix("./").rstrip("/")] = (mode, owner)

    def test_control_fields(self):
        arch = run(["dpkg", "--print-architecture"]).strip()
        want = {"Package": "vexelo", "Version": project_version(), "Architecture": arch,
                "Section": "utils", "Priority": "optional"}
        self.assertEqual({k: self.fields[k] for k in want}, want)
        self.assertRegex(self.fields["Maintainer"], r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        summary, *body = self.fields["Description"].splitlines()
        self.assertTrue(summary and len(summary) < 80, summary)
        self.assertTrue(body, "no long description")
        self.assertGreater(int(self.fields["Installed-Size"]), 0)

    def test_depends_on_debians_qt_and_the_libraries_the_programs_link(self):
        names = depends_names(self.fields["Depends"])
        self.assertEqual(set(QT_PACKAGES) - names, set(), self.fields["Depends"])
        # Read off the programs by dpkg-shlibdeps: the C and C++ runtimes come with them.
        self.assertEqual({"libc6", "libstdc++6"} - names, set(), self.fields["Depends"])
        # Versioned, so that an older Qt than the one built against is refused.
        self.assertRegex(self.fields["Depends"], r"libqt6widgets6 \(>= 6[.\d]*")

    def test_files_stay_under_usr_owned_by_root(self):
        outside = [p for p in self.entries if p not in ("", ".") and not p.startswith("usr")]
        self.assertEqual(outside, [])
        self.assertEqual({o for _m, o in self.entries.values()}, {"root/root"})

    def test_programs_are_stripped_executables_in_usr_bin(self):
        for name in PROGRAMS:
            with self.subTest(program=name):
                path = f"usr/bin/{name}"
                self.assertEqual(self.entries.get(path, ("?",))[0], "-rwxr-xr-x")
                file = os.path.join(self.tree, path)
                with open(file, "rb") as f:
                    self.assertEqual(f.read(4), b"\x7fELF")
                sections = run(["readelf", "-S", "-W", file])
                self.assertNotIn(".symtab", sections, "not stripped")
                self.assertTrue(os.stat(file).st_mode & stat.S_IXOTH)

    def test_desktop_entry_starts_the_magnifier_with_its_icon(self):
        path = os.path.join(self.tree, DESKTOP)
        with open(path, encoding="utf-8") as f:
            entry = parse_desktop(f.read())
        self.assertEqual(entry.get("Type"), "Application")
        self.assertEqual(entry.get("Name"), "Vexelo")
        self.assertEqual(entry.get("Exec", "").split()[0], "orvalen")
        self.assertIn(f"usr/bin/{entry['Exec'].split()[0]}", self.entries)
        self.assertEqual(f"{entry.get('Icon')}.png", os.path.basename(ICON))
        # The magnifier's windows are of the class "orvalen": the task bar finds the entry by it.
        self.assertEqual(entry.get("StartupWMClass"), "orvalen")
        validate = shutil.which("desktop-file-validate")
        if validate is None:
            self.skipTest("desktop-file-validate (desktop-file-utils) is not installed")
        done = subprocess.run([validate, path], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    def test_icon_is_a_32_pixel_png_with_alpha_and_the_licence_is_there(self):
        self.assertEqual(png_header(os.path.join(self.tree, ICON)), (32, 32, 6))  # RGBA
        with open(os.path.join(self.tree, COPYRIGHT), encoding="utf-8") as f:
            self.assertIn("MIT License", f.read())


if __name__ == "__main__":
    unittest.main()
