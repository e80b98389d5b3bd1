# SPDX-License-Identifier: MIT
"""Native Linux programs for the end-to-end harness: the Qt build of the magnifier and the
gallery, run straight on the test's X server. NativeSession plays the part WinePrefix plays for
the Windows build (start on an X server, launch programs there, stop them all), so a test takes
either as its session.
"""

import contextlib
import os
import shutil
import subprocess
import tempfile

from vx_program import Program
from vx_process import register, spawn, unregister


class NativeSession:
    """Runs native programs on one X server. Nothing is started for the session itself; stop()
    ends every program launched through it."""

    def __init__(self):
        self.xserver = None
        self._apps = []
        # Qt wants a private runtime folder and warns without one; the user's own is not ours.
        self._runtime = None

    def ensure(self):
        return self

    def env(self, xserver=None, extra=None):
        env = dict(os.environ)
        xserver = xserver or self.xserver
        # X11 only: the program must never pick a Wayland compositor the runner may have.
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        # A desktop's theme or scaling would change what the windows look like.
        for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                     "QT_ENABLE_HIGHDPI_SCALING", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"):
            env.pop(name, None)
        if self._runtime:
            env["XDG_RUNTIME_DIR"] = self._runtime
        if xserver is not None:
            env["DISPLAY"] = xserver.display
        else:
            env.pop("DISPLAY", None)
        if extra:
            env.update(extra)
        return env

    def start(self, xserver):
        self.xserver = xserver
        self._runtime = tempfile.mkdtemp(prefix="vx-native-run-")
        os.chmod(self._runtime, 0o700)
        register(self)
        return self

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        unregister(self)
        while self._apps:
            self._apps.pop().stop()
        if self._runtime:
            shutil.rmtree(self._runtime, ignore_errors=True)
            self._runtime = None
        self.xserver = None

    def launch(self, exe, args=(), env=None, xserver=None, log_dir=None):
        app = NativeApp(self, xserver or self.xserver, exe, args, env, log_dir).start()
        self._apps.append(app)
        return app

    def run(self, argv, timeout=60):
        """Runs a short command of ours in the session's environment; returns the result."""
        return subprocess.run(argv, env=self.env(), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)


class NativeApp(Program):
    """One native program in a process group of its own. _NET_WM_PID is its own pid."""

    def __init__(self, session, xserver, exe, args=(), env=None, log_dir=None):
        super().__init__(xserver, exe, args, env, log_dir)
        self.session = session

    def _spawn(self, log):
        return spawn([self.exe, *self.args], env=self.session.env(self.x, self.extra_env),
                     stdout=log, stderr=subprocess.STDOUT, cwd=os.path.dirname(self.exe))

    def stop(self):
        super().stop()
        with contextlib.suppress(ValueError):
            self.session._apps.remove(self)
