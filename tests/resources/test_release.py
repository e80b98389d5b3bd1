# SPDX-License-Identifier: MIT
"""The release as a packager makes it, in build trees of its own:

- the zip of one commit has the same bytes when made in two clean build trees, holds the
  stripped programs, the README and the licence, and carries the commit's time;
- a toolchain file that names only the compilers (as with a native mingw-w64) still gives
  programs that import nothing beyond the system's DLLs: the static runtime is the project's.

    VX_RELEASE_WORK=build/release-check python3 -m unittest -v tests/resources/test_release.py

The trees go under VX_RELEASE_WORK (default: build/release-check); the compiler cache set in
the environment (CMAKE_CXX_COMPILER_LAUNCHER) makes the builds quick. Skipped when the 32-bit
mingw-w64 compilers are not installed.
"""

import hashlib
import os
import shutil
import subprocess
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_exe_promises as promises  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TRIPLE = "i686-w64-mingw32"
CC, CXX = f"{TRIPLE}-gcc-posix", f"{TRIPLE}-g++-posix"


def work_dir():
    return os.path.abspath(os.environ.get("VX_RELEASE_WORK")
                           or os.path.join(REPO, "build", "release-check"))


def run(argv, cwd=None, env=None):
    done = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed ({done.returncode}):\n{done.stdout[-4000:]}")
    return done.stdout


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def section_names(pe):
    """Section names, long ones ("/4") looked up in the COFF string table, as GNU tools write
    names longer than eight bytes (.eh_frame, .debug_info)."""
    header = pe.FILE_HEADER
    strings = header.PointerToSymbolTable + 18 * header.NumberOfSymbols
    names = []
    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode("ascii", errors="replace")
        if name.startswith("/") and name[1:].isdigit() and header.PointerToSymbolTable:
            start = strings + int(name[1:])
            name = pe.__data__[start:pe.__data__.find(b"\0", start)].decode("ascii", "replace")
        names.append(name)
    return names


def require_cross_compilers():
    missing = [c for c in (CC, CXX) if not shutil.which(c)]
    if missing:
        raise unittest.SkipTest(f"{', '.join(missing)} not installed")


class ReproducibleRelease(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        require_cross_compilers()
        cls.version = promises.project_version()
        cls.name = f"Vexelo-{cls.version}-win32"
        root = fresh(os.path.join(work_dir(), "package"))
        cls.zips = [cls.package(os.path.join(root, tree)) for tree in ("a", "b")]

    @staticmethod
    def package(tree):
        """Configures, builds and packs the release in a clean tree; returns the zip's path."""
        run(["cmake", "--preset", "release", "-B", tree, "-S", REPO], cwd=REPO)
        run(["cmake", "--build", tree])
        run(["cpack", "--config", "CPackConfig.cmake"], cwd=tree)
        return os.path.join(tree, f"Vexelo-{promises.project_version()}-win32.zip")

    def test_two_clean_trees_give_the_same_bytes(self):
        digests = []
        for path in self.zips:
            with open(path, "rb") as f:
                digests.append(hashlib.sha256(f.read()).hexdigest())
        if digests[0] != digests[1]:
            differing = []
            with zipfile.ZipFile(self.zips[0]) as a, zipfile.ZipFile(self.zips[1]) as b:
                for info in a.infolist():
                    other = b.getinfo(info.filename)
                    if (a.read(info) != b.read(other) or info.date_time != other.date_time
                            or info.external_attr != other.external_attr):
                        differing.append(info.filename)
            self.fail(f"the two packages differ ({digests}); entries: {differing}")

    def test_contents_in_order_with_the_commit_time(self):
        with zipfile.ZipFile(self.zips[0]) as z:
            names = [i.filename for i in z.infolist()]
            self.assertEqual(names, [f"{self.name}/{n}" for n in
                                     ("Gallery.exe", "LICENSE", "Orvalen.exe", "README.md")])
            for doc in ("LICENSE", "README.md"):
                with open(os.path.join(REPO, doc), "rb") as f:
                    self.assertEqual(z.read(f"{self.name}/{doc}"), f.read(), doc)
            if os.environ.get("SOURCE_DATE_EPOCH"):
                epoch = int(os.environ["SOURCE_DATE_EPOCH"])
            else:
                epoch = int(run(["git", "log", "-1", "--format=%ct"], cwd=REPO).strip())
            stamp = time.gmtime(epoch)[:6]
            stamp = stamp[:5] + (stamp[5] - stamp[5] % 2,)  # zip times count in 2-second steps
            self.assertEqual({i.date_time for i in z.infolist()}, {stamp})

    def test_programs_are_stripped_and_keep_their_promises(self):
        with zipfile.ZipFile(self.zips[0]) as z:
            for exe in ("Orvalen.exe", "Gallery.exe"):
                with self.subTest(exe=exe):
                    promises.need_pefile()
                    pe = promises.pefile.PE(data=z.read(f"{self.name}/{exe}"))
                    header = pe.FILE_HEADER
                    # GNU strip leaves the pointer at the string table of long section names.
                    self.assertEqual(header.NumberOfSymbols, 0, "a symbol table")
                    names = section_names(pe)
                    self.assertIn(".text", names)
                    self.assertEqual([n for n in names if n.startswith(".debug")], [],
                                     "debug sections")
                    self.assertEqual(header.TimeDateStamp, 0, "a time stamp")
                    self.assertEqual(pe.OPTIONAL_HEADER.CheckSum, pe.generate_checksum(),
                                     "the checksum does not match the bytes")
                    dlls = promises.imported_dlls(pe)
                    self.assertEqual([d for d in dlls if d not in promises.ALLOWED_DLLS], [])


class ToolchainNamingOnlyCompilers(unittest.TestCase):
    """What a Windows developer's toolchain file, or a native mingw-w64, gives: no static-link
    or other link flags of its own."""

    def test_programs_import_only_system_dlls(self):
        require_cross_compilers()
        root = fresh(os.path.join(work_dir(), "bare-toolchain"))
        toolchain = os.path.join(root, "toolchain.cmake")
        with open(toolchain, "w", encoding="utf-8") as f:
            f.write("set(CMAKE_SYSTEM_NAME Windows)\nset(CMAKE_SYSTEM_PROCESSOR i686)\n"
                    f"set(CMAKE_C_COMPILER {CC})\nset(CMAKE_CXX_COMPILER {CXX})\n")
        tree = os.path.join(root, "build")
        run(["cmake", "-S", REPO, "-B", tree, "-G", "Ninja", f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
             "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DVX_TESTS=OFF"])
        run(["cmake", "--build", tree, "--target", "Orvalen", "Gallery"])
        for exe in ("Orvalen.exe", "Gallery.exe"):
            with self.subTest(exe=exe):
                pe = promises.load(os.path.join(tree, "app", exe))
                dlls = promises.imported_dlls(pe)
                self.assertEqual([d for d in dlls if d not in promises.ALLOWED_DLLS], [],
                                 f"imports beyond the system's DLLs (all: {dlls})")
                oh = pe.OPTIONAL_HEADER
                self.assertEqual((oh.MajorSubsystemVersion, oh.MinorSubsystemVersion), (6, 0))


if __name__ == "__main__":
    unittest.main()
