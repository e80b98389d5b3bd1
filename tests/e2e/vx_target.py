# SPDX-License-Identifier: MIT
"""Which build of the programs the end-to-end tests run: the x86_64 Windows build under Wine or
the native Linux (Qt) build. One run of a test file tests one of them, named by VX_E2E_TARGET
("wine", the default, or "native"); the tests themselves are the same for both.

A target knows where its programs are (VX_WINDOWS_BUILD_DIR or build/x86_64, VX_LINUX_BUILD_DIR
or build/linux: a program missing from a folder named in the environment is an error, missing
from the default folder only skips), how to start a session for them on an X server, and what
frame it puts around a top-level window's client area.
"""

import os
import unittest

from vx_native import NativeSession
from vx_process import REPO
from vx_wine import WinePrefix

TARGET_VARIABLE = "VX_E2E_TARGET"


class Target:
    name = None
    build_variable = None
    default_build = None
    build_command = None
    programs = {}  # "magnifier" / "gallery" -> path in the build tree

    @property
    def native(self):
        return self.name == "native"

    @property
    def wine(self):
        return self.name == "wine"

    def build_dir(self):
        return os.environ.get(self.build_variable) or os.path.join(REPO, *self.default_build)

    def program(self, which):
        """The built program ("magnifier" or "gallery")."""
        given = os.environ.get(self.build_variable)
        path = os.path.join(self.build_dir(), self.programs[which])
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
        if given:
            raise FileNotFoundError(f"{path} is missing ({self.build_variable}={given}); build "
                                    f"it with: {self.build_command}")
        raise unittest.SkipTest(f"{path} is not built: {self.build_command}")

    def session(self):
        raise NotImplementedError

    def frame(self, xserver, win):
        """(left, top, right, bottom): how far the window's outer rectangle, the one a program
        places, reaches beyond the client area that the X window `win` shows."""
        raise NotImplementedError

    def require(self, what, wanted="wine"):
        """Skips the calling test unless this is the `wanted` target."""
        if self.name != wanted:
            raise unittest.SkipTest(f"{what}: only for the {wanted} build")


class WineTarget(Target):
    name = "wine"
    build_variable = "VX_WINDOWS_BUILD_DIR"
    default_build = ("build", "x86_64")
    build_command = "cmake --preset x86_64 && cmake --build --preset x86_64"
    programs = {"magnifier": os.path.join("app", "Orvalen.exe"),
                "gallery": os.path.join("app", "Gallery.exe")}
    # Measured by the harness probe: a WS_OVERLAPPEDWINDOW at (200, 150) has its client area at
    # (204, 173): Wine's sizing frame is 4 pixels wide and the caption 19 pixels high, whether
    # or not a window manager draws a frame of its own around the X window.
    FRAME = (4, 4 + 19, 4, 4)

    def session(self):
        return WinePrefix()

    def frame(self, xserver, win):
        return self.FRAME


class NativeTarget(Target):
    name = "native"
    build_variable = "VX_LINUX_BUILD_DIR"
    default_build = ("build", "linux")
    build_command = "cmake --preset linux && cmake --build --preset linux"
    programs = {"magnifier": os.path.join("app", "orvalen"),
                "gallery": os.path.join("app", "orvalen-gallery")}

    def session(self):
        return NativeSession()

    def frame(self, xserver, win):
        # The window manager's own frame, as it announces it; none without a window manager.
        extents = xserver.window_property(win, "_NET_FRAME_EXTENTS")
        if not extents:
            return (0, 0, 0, 0)
        left, right, top, bottom = (int(v) for v in extents.split(","))
        return (left, top, right, bottom)


TARGETS = {t.name: t for t in (WineTarget(), NativeTarget())}


def target():
    """The target this run tests (VX_E2E_TARGET)."""
    name = os.environ.get(TARGET_VARIABLE) or "wine"
    if name not in TARGETS:
        raise ValueError(f"{TARGET_VARIABLE}={name}: expected one of {', '.join(TARGETS)}")
    return TARGETS[name]
