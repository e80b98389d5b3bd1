# SPDX-License-Identifier: MIT
"""What the shipped 32-bit programs promise a Windows user, read out of the built files with
pefile and xml.etree: a GUI program with ASLR and DEP that imports only DLLs every Windows has,
a manifest that Windows reads as meant (namespaces included), the project's version in the
version information, the manifest and the about dialog, the icon, and a subsystem version that
agrees with the oldest Windows the manifest declares.

    VX_WINDOWS_EXES=a.exe:b.exe VX_VERSION=1.2.3.4 \
        python3 -m unittest tests/resources/test_exe_promises.py

The first program is the magnifier (Orvalen.exe), the others are checked for what they share.
VX_VERSION defaults to the version in CMakeLists.txt.
Without VX_WINDOWS_EXES the tests are skipped; a named program that is missing is a failure.
"""

import os
import struct
import unittest
import xml.etree.ElementTree as ET

try:
    import pefile
except ImportError:  # reported by the tests, not at import, so the message says what to do
    pefile = None

# DLLs of every Windows since Vista. A DLL of the compiler's runtime (libstdc++-6, libgcc_s_*,
# libwinpthread-1) or of the universal C runtime (api-ms-win-crt-*) must never be imported:
# the user would have to find it.
ALLOWED_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll",
    "msimg32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "uxtheme.dll", "version.dll", "winmm.dll",
}

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

# supportedOS identifiers and the Windows version each stands for.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": (6, 0),  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": (6, 1),  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": (6, 2),  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": (6, 3),  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": (10, 0),  # 10 and 11
}

RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 10, 14, 16, 24
ENGLISH_US = 1033
IMAGE_FILE_MACHINE_I386 = 0x14C
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
DYNAMIC_BASE, NX_COMPAT = 0x0040, 0x0100


def need_pefile():
    if pefile is None:
        raise AssertionError("python3-pefile is missing: bash scripts/install-deps.sh")


def load(path):
    need_pefile()
    return pefile.PE(path)


def imported_dlls(pe):
    dlls = [e.dll.decode("ascii").lower() for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]
    dlls += [e.dll.decode("ascii").lower()
             for e in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])]
    return sorted(set(dlls))


def resources(pe, rtype, name=None):
    """[(name, language, bytes)] of one resource type; names are ids or upper-case strings."""
    out = []
    for type_entry in getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None).entries:
        if type_entry.id != rtype:
            continue
        for name_entry in type_entry.directory.entries:
            key = name_entry.id if name_entry.name is None else str(name_entry.name)
            if name is not None and key != name:
                continue
            for lang_entry in name_entry.directory.entries:
                data = lang_entry.data.struct
                out.append((key, lang_entry.id,
                            pe.get_data(data.OffsetToData, data.Size)))
    return out


def manifest_tree(pe):
    found = resources(pe, RT_MANIFEST)
    if len(found) != 1:
        raise AssertionError(f"{len(found)} manifests; one is wanted (a toolchain default "
                             "linked in beside ours?)")
    return found[0], ET.fromstring(found[0][2])


REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def project_version():
    """The VERSION of project() in the top-level CMakeLists.txt."""
    with open(os.path.join(REPO, "CMakeLists.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("project(") and " VERSION " in line:
                return line.split(" VERSION ")[1].split()[0]
    raise AssertionError("no project(... VERSION ...) in CMakeLists.txt")


def version_parts(text):
    parts = [int(p) for p in text.split(".")]
    return (parts + [0, 0, 0, 0])[:4]


def oldest_supported_os(root):
    ids = [e.get("Id", "").lower() for e in root.iter(f"{{{COMPAT}}}supportedOS")]
    return min(SUPPORTED_OS[i] for i in ids) if ids else None


class ExePromises(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        paths = [p for p in os.environ.get("VX_WINDOWS_EXES", "").split(os.pathsep) if p]
        if not paths:
            raise unittest.SkipTest("VX_WINDOWS_EXES names no programs to check")
        need_pefile()
        cls.paths = paths
        cls.images = {p: load(p) for p in paths}
        cls.version = version_parts(os.environ.get("VX_VERSION") or project_version())

    def for_each(self, check):
        """Runs check(pe) on every program, each as a subtest."""
        for path, pe in self.images.items():
            with self.subTest(exe=os.path.basename(path)):
                check(pe)

    def test_a_32bit_gui_program_with_aslr_and_dep(self):
        def check(pe):
            self.assertEqual(pe.FILE_HEADER.Machine, IMAGE_FILE_MACHINE_I386)
            self.assertEqual(pe.OPTIONAL_HEADER.Magic, 0x10B, "PE32, not PE32+")
            self.assertEqual(pe.OPTIONAL_HEADER.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI)
            flags = pe.OPTIONAL_HEADER.DllCharacteristics
            self.assertTrue(flags & DYNAMIC_BASE, "ASLR")
            self.assertTrue(flags & NX_COMPAT, "DEP")
            # A 32-bit image moved by ASLR needs its relocations.
            self.assertTrue(getattr(pe, "DIRECTORY_ENTRY_BASERELOC", None), "no relocations")

        self.for_each(check)

    def test_imports_only_system_dlls(self):
        def check(pe):
            dlls = imported_dlls(pe)
            self.assertIn("kernel32.dll", dlls)
            self.assertEqual([d for d in dlls if d not in ALLOWED_DLLS], [],
                             f"imports beyond the system's DLLs (all: {dlls})")

        self.for_each(check)

    def test_subsystem_version_is_the_oldest_windows_the_manifest_declares(self):
        def check(pe):
            _, root = manifest_tree(pe)
            oldest = oldest_supported_os(root)
            self.assertIsNotNone(oldest, "the manifest lists no supportedOS")
            oh = pe.OPTIONAL_HEADER
            self.assertEqual((oh.MajorSubsystemVersion, oh.MinorSubsystemVersion), oldest)
            self.assertEqual((oh.MajorOperatingSystemVersion, oh.MinorOperatingSystemVersion),
                             oldest)

        self.for_each(check)

    def test_manifest_as_windows_reads_it(self):
        def check(pe):
            (name, lang, _), root = manifest_tree(pe)
            self.assertEqual((name, lang), (1, ENGLISH_US))
            self.assertEqual(root.tag, f"{{{ASM_V1}}}assembly")
            self.assertEqual(root.get("manifestVersion"), "1.0")

            identity = root.find(f"{{{ASM_V1}}}assemblyIdentity")
            self.assertIsNotNone(identity)
            self.assertEqual(version_parts(identity.get("version")), self.version)

            controls = root.find(f"{{{ASM_V1}}}dependency/{{{ASM_V1}}}dependentAssembly/"
                                 f"{{{ASM_V1}}}assemblyIdentity")
            self.assertIsNotNone(controls, "no dependency on the common controls")
            self.assertEqual(dict(controls.attrib), {
                "type": "win32", "name": "Microsoft.Windows.Common-Controls",
                "version": "6.0.0.0", "processorArchitecture": "*",
                "publicKeyToken": "6595b64144ccf1df", "language": "*"})

            level = root.find(f"{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security/"
                              f"{{{ASM_V3}}}requestedPrivileges/"
                              f"{{{ASM_V3}}}requestedExecutionLevel")
            self.assertIsNotNone(level, "no requestedExecutionLevel in the asm.v3 trustInfo")
            self.assertEqual((level.get("level"), level.get("uiAccess")), ("asInvoker", "false"))

            application = root.findall(f"{{{COMPAT}}}compatibility/{{{COMPAT}}}application")
            self.assertEqual(len(application), 1)
            ids = [e.get("Id").lower() for e in application[0].findall(f"{{{COMPAT}}}supportedOS")]
            self.assertEqual(sorted(ids), sorted(SUPPORTED_OS))

            settings = root.findall(f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings")
            self.assertEqual(len(settings), 1, "no asm.v3 application/windowsSettings")
            aware = settings[0].findall(f"{{{SETTINGS_2005}}}dpiAware")
            awareness = settings[0].findall(f"{{{SETTINGS_2016}}}dpiAwareness")
            self.assertEqual([e.text.strip() for e in aware], ["true/pm"])
            self.assertEqual([e.text.strip() for e in awareness], ["PerMonitorV2"])

        self.for_each(check)

    def test_version_information_is_the_project_version(self):
        major, minor, patch, tweak = self.version

        def check(pe):
            fixed = pe.VS_FIXEDFILEINFO[0]
            self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS),
                             (major << 16 | minor, patch << 16 | tweak))
            self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS),
                             (major << 16 | minor, patch << 16))
            strings = {k.decode(): v.decode() for info in pe.FileInfo[0]
                       if info.Key == b"StringFileInfo" for table in info.StringTable
                       for k, v in table.entries.items()}
            self.assertEqual(strings.get("FileVersion"), f"{major}.{minor}.{patch}.{tweak}")
            self.assertEqual(strings.get("ProductVersion"), f"{major}.{minor}.{patch}")
            self.assertEqual(strings.get("ProductName"), "Vexelo")

        self.for_each(check)

    def test_about_dialog_shows_the_project_version(self):
        major, minor, patch, _ = self.version
        pe = self.images[self.paths[0]]
        forms = resources(pe, RT_RCDATA, "TVERSIONFORM")
        self.assertEqual(len(forms), 1, "the about dialog's form description")
        text = forms[0][2].decode("utf-8")
        self.assertIn(f"Caption = 'Vexelo {major}.{minor}{patch}'", text)

    def test_main_icon_is_one_32x32_image_at_32_bits(self):
        def check(pe):
            groups = resources(pe, RT_GROUP_ICON, "MAINICON")
            self.assertEqual(len(groups), 1)
            data = groups[0][2]
            reserved, kind, count = struct.unpack_from("<HHH", data)
            self.assertEqual((reserved, kind, count), (0, 1, 1))
            width, height, colours, _, planes, bits, size, icon_id = struct.unpack_from(
                "<BBBBHHIH", data, 6)
            self.assertEqual((width, height, colours, planes, bits), (32, 32, 0, 1, 32))
            icons = resources(pe, RT_ICON, icon_id)
            self.assertEqual(len(icons), 1)
            self.assertEqual(len(icons[0][2]), size)

        self.for_each(check)


if __name__ == "__main__":
    unittest.main()
