#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks who may include whom, over the sources of the layers.

    check_includes.py [ROOT]        report every broken rule; exit status 1 if there is one
    check_includes.py --stats ROOT  count who reaches the backend interface
    check_includes.py --self-test   plant each kind of violation in a scratch tree and
                                    make sure it is found (and a clean tree passes)

The build enforces the same rules with per-target include directories; this check also
catches what include directories cannot see: operating-system headers, relative paths that
climb out of a directory, and what a header drags in for everyone who includes it.
"""

import argparse
import pathlib
import re
import sys
import tempfile

LAYERS = ("app", "controls", "gallery", "gui", "platform")
SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)

# Headers of Windows (mingw-w64 spells some with capitals).
WINDOWS_HEADER = re.compile(
    r"^(windows|windowsx|winuser|wingdi|winbase|winnt|winreg|winsock2?|ws2tcpip|shellapi|"
    r"shlobj|shlwapi|shellscalingapi|commctrl|commdlg|uxtheme|vssym32|dwmapi|objbase|ole2|"
    r"oleauto|mmsystem|process|io|direct|tchar|wtypes|unknwn|combaseapi|versionhelpers|"
    r"winerror|tlhelp32|psapi|dbghelp)\.h$",
    re.IGNORECASE,
)
# Headers of Qt and of the X window system.
QT_HEADER = re.compile(r"^(Q[A-Z]\w*|Qt\w*/.*|qpa/.*|xcb/.*|X11/.*|xkbcommon/.*)$")
# Other operating-system headers (POSIX, Linux).
POSIX_HEADER = re.compile(
    r"^(unistd|pthread|dlfcn|fcntl|poll|termios|signal|syslog|pwd|grp|spawn)\.h$|^(sys|linux|asm)/"
)

BACKEND_INTERFACE = {"platform/backend.h", "platform/events.h"}
BACKEND_DIRS = ("platform/win32/", "platform/headless/", "platform/qt/")


def os_kind(name):
    if WINDOWS_HEADER.match(name):
        return "Windows"
    if QT_HEADER.match(name):
        return "Qt/X11"
    if POSIX_HEADER.search(name):
        return "POSIX"
    return None


def is_backend(path):
    return path.startswith(BACKEND_DIRS)


class Tree:
    """The sources of the layers and what each one includes."""

    def __init__(self, root):
        self.root = pathlib.Path(root)
        self.files = {}  # path from the root -> [(quoted, name, resolved path or None)]
        for layer in LAYERS:
            base = self.root / layer
            if not base.is_dir():
                continue
            for file in sorted(base.rglob("*")):
                if file.suffix in SOURCE_SUFFIXES and file.is_file():
                    self.files[file.relative_to(self.root).as_posix()] = []
        for path in self.files:
            text = (self.root / path).read_text(encoding="utf-8", errors="replace")
            for delimiter, name in INCLUDE.findall(text):
                self.files[path].append((delimiter == '"', name, self.resolve(path, delimiter, name)))

    def resolve(self, includer, delimiter, name):
        """The project file an include names, searched the way the compiler would."""
        if delimiter != '"':
            return None
        beside = (self.root / includer).parent / name
        if beside.is_file():
            return beside.resolve().relative_to(self.root.resolve()).as_posix()
        if (self.root / name).is_file():
            return name
        return None  # generated in the build tree, or a system header

    def reach(self, path):
        """Every project header a file reaches, with the chain that leads there."""
        chains = {}
        pending = [(path, ())]
        while pending:
            current, chain = pending.pop()
            for _, _, target in self.files.get(current, ()):
                if target is not None and target not in chains and target != path:
                    chains[target] = chain + (target,)
                    pending.append((target, chain + (target,)))
        return chains


def layer_of(path):
    for prefix in ("platform/win32/", "platform/headless/", "platform/qt/", "platform/pixels/",
                   "platform/common/", "controls/edit/", "controls/button/"):
        if path.startswith(prefix):
            return prefix.rstrip("/")
    return path.split("/")[0]


UPPER = ("app", "controls/edit", "controls/button", "gallery")
# (the including layer, the header it must not reach, why)
REACH_RULES = [
    (lambda layer: layer == "gui", is_backend,
     lambda layer: "gui talks to the backend interface, never to a backend"),
    (lambda layer: layer in UPPER, lambda t: t in BACKEND_INTERFACE or is_backend(t),
     lambda layer: f"{layer} sees gui and the Windows-named facade only"),
    (lambda layer: layer == "app", lambda t: t.startswith("controls/"),
     lambda layer: "the magnifier uses stock controls only"),
    (lambda layer: layer == "controls/edit", lambda t: t.startswith("controls/button/"),
     lambda layer: "controls/edit does not use controls/button"),
    (lambda layer: layer == "controls/button", lambda t: t.startswith("controls/edit/"),
     lambda layer: "controls/button does not use controls/edit"),
    (lambda layer: layer.startswith("platform"), lambda t: t.startswith(("gui/",) + tuple(l + "/" for l in ("app", "controls", "gallery"))),
     lambda layer: "platform does not include the layers above it"),
]


def check(root):
    """Every broken rule, as readable lines."""
    tree = Tree(root)
    problems = []
    for path, includes in tree.files.items():
        layer = layer_of(path)
        for quoted, name, target in includes:
            kind = None if quoted and target else os_kind(name)
            if kind == "Windows" and layer != "platform/win32":
                problems.append(f"{path}: includes <{name}>: only platform/win32 includes Windows headers")
            elif kind == "Qt/X11" and layer != "platform/qt":
                problems.append(f"{path}: includes <{name}>: only platform/qt includes Qt or X11 headers")
            elif kind == "POSIX" and layer in ("gui", "platform/pixels", "platform/common", "app",
                                                 "controls/edit",
                                                 "controls/button", "gallery"):
                problems.append(f"{path}: includes <{name}>: {layer} includes no operating-system header")
            if quoted and target is not None and target != name:
                problems.append(f'{path}: includes "{name}": name it from the project root')
        for target, chain in tree.reach(path).items():
            for applies, forbidden, why in REACH_RULES:
                # A chain is reported once, at the first forbidden header on it.
                if applies(layer) and forbidden(target) and not any(forbidden(c) for c in chain[:-1]):
                    how = f"includes {target}" if len(chain) == 1 else f"reaches {target} through {' -> '.join(chain[:-1])}"
                    problems.append(f"{path}: {how}: {why(layer)}")
    return problems


def stats(root):
    tree = Tree(root)
    direct = sorted(p for p, inc in tree.files.items() if any(t == "platform/backend.h" for _, _, t in inc))
    upper = [p for p in tree.files if layer_of(p) in ("app", "controls/edit", "controls/button", "gallery")]
    reaching = sorted(p for p in upper if "platform/backend.h" in tree.reach(p))
    print(f"files that include platform/backend.h directly: {len(direct)}")
    for p in direct:
        print(f"  {p}")
    print(f"app/controls/gallery files that reach it (directly or through headers): {len(reaching)} of {len(upper)}")


# Self-test: a small clean tree, and one planted violation per rule.
CLEAN = {
    "platform/wapi.h": "#pragma once\n",
    "platform/backend.h": '#pragma once\n#include "platform/wapi.h"\n',
    "platform/events.h": "#pragma once\n",
    "platform/win32/windows.cpp": '#include "platform/backend.h"\n#include <windows.h>\n',
    "platform/headless/windows.cpp": '#include "platform/backend.h"\n#include <vector>\n',
    "platform/headless/machine.h": '#pragma once\n#include "platform/backend.h"\n',
    "platform/win32/win.h": '#pragma once\n#include <windows.h>\n',
    "platform/qt/windows.cpp": "#include <QWidget>\n#include <xcb/xcb.h>\n",
    "platform/pixels/Stretch.cpp": "#include <immintrin.h>\n",
    "gui/Control.h": '#pragma once\n#include "platform/wapi.h"\n',
    "gui/Control.cpp": '#include "gui/Control.h"\n#include "platform/backend.h"\n',
    "app/MainFrm.cpp": '#include "gui/Control.h"\n#include "app/res/Version.h"\n',
    "app/res/Version.h": '#include "ProductVersion.h"\n',
    "controls/edit/BaseEdit.cpp": '#include "gui/Control.h"\n',
    "controls/button/CuteBtn.cpp": '#include "gui/Control.h"\n#include "platform/wapi.h"\n',
    "gallery/GalleryFrm.cpp": '#include "controls/edit/BaseEdit.cpp"\n#include "controls/button/CuteBtn.cpp"\n',
}
PLANTED = [
    # (what, file, extra line, words the report must contain)
    ("gui includes windows.h", "gui/Dispatch.cpp", "#include <windows.h>", "only platform/win32"),
    ("gui includes an OS header", "gui/Thread.cpp", "#include <pthread.h>", "no operating-system"),
    ("gui includes a backend", "gui/Form.cpp", '#include "platform/headless/machine.h"', "never to a backend"),
    ("headless includes windows.h", "platform/headless/paint.cpp", "#include <Windows.h>", "only platform/win32"),
    ("win32 includes Qt", "platform/win32/paint.cpp", "#include <QtGui/QPainter>", "only platform/qt"),
    ("gui includes xcb", "gui/Menus.cpp", "#include <xcb/xcb.h>", "only platform/qt"),
    ("pixels includes an OS header", "platform/pixels/Cpu.cpp", "#include <sys/auxv.h>", "no operating-system"),
    ("app includes backend.h", "app/Orvalen.cpp", '#include "platform/backend.h"', "includes platform/backend.h"),
    ("controls reach backend.h through gui", "controls/button/Bad.cpp", '#include "gui/Leak.h"',
     "reaches platform/backend.h through gui/Leak.h"),
    ("gallery includes a backend", "gallery/GalleryMain.cpp", '#include "platform/win32/win.h"', "includes platform/win32"),
    ("app uses controls", "app/MainFrm.h", '#include "controls/edit/BaseEdit.cpp"', "stock controls only"),
    ("edit uses button", "controls/edit/Tborderedit.cpp", '#include "controls/button/CuteBtn.cpp"',
     "does not use controls/button"),
    ("button uses edit", "controls/button/Speed.cpp", '#include "controls/edit/BaseEdit.cpp"',
     "does not use controls/edit"),
    ("a relative path climbs out", "controls/edit/Up.cpp", '#include "../button/CuteBtn.cpp"', "does not use"),
    ("platform includes gui", "platform/headless/control.cpp", '#include "gui/Control.h"', "layers above"),
]


def write_tree(root, files):
    for path, text in files.items():
        file = pathlib.Path(root) / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text(text)


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, CLEAN)
        if check(root):
            failures.append(f"clean tree reported: {check(root)}")
    for what, path, line, words in PLANTED:
        with tempfile.TemporaryDirectory() as root:
            files = dict(CLEAN)
            files["gui/Leak.h"] = '#pragma once\n#include "platform/backend.h"\n'
            files[path] = files.get(path, "") + line + "\n"
            write_tree(root, files)
            found = check(root)
            if not any(words in p for p in found):
                failures.append(f"{what}: not found (report: {found})")
    for failure in failures:
        print(f"FAIL {failure}")
    print(f"{len(PLANTED) - len(failures)} of {len(PLANTED)} planted violations found" if not failures
          else f"{len(failures)} self-test failures")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=pathlib.Path(__file__).resolve().parent.parent)
    parser.add_argument("--stats", action="store_true")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if args.stats:
        stats(args.root)
        return 0
    problems = check(args.root)
    for problem in problems:
        print(problem)
    print(f"{len(problems)} include rule violations" if problems else "include rules hold")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
