# SPDX-License-Identifier: MIT
"""A program under test on an X server, whatever runs it (wine64 or nothing): its windows, the
input a person gives it, and its end. WineApp (vx_wine) and NativeApp (vx_native) differ only in
how the process starts.
"""

import os
import subprocess
import time

from vx_process import DEFAULT_TIMEOUT, output_dir, register, stop_group, unregister, wait_until


class Program:
    """One running program. Subclasses set self.proc in start(); its exit code is the process's."""

    def __init__(self, xserver, exe, args=(), env=None, log_dir=None):
        self.x = xserver
        self.exe, self.args = os.path.abspath(exe), [str(a) for a in args]
        self.extra_env = env or {}
        self.log_path = os.path.join(log_dir or output_dir("apps"),
                                     os.path.basename(exe) + f"-{os.getpid()}-{id(self)}.log")
        self.proc = None
        self.launched_at = None

    def _spawn(self):
        raise NotImplementedError

    def start(self):
        with open(self.log_path, "wb") as log:
            self.proc = self._spawn(log)
        self.launched_at = time.monotonic()
        register(self)
        return self

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    @property
    def name(self):
        return os.path.basename(self.exe)

    @property
    def output(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def windows(self, name=None, cls=None, visible=True):
        """Our process's X windows (by _NET_WM_PID, which both Wine and Qt set)."""
        return self.x.search(name=name, cls=cls, pid=self.proc.pid, visible=visible)

    def wait_window(self, name=None, cls=None, timeout=DEFAULT_TIMEOUT):
        """Waits until a mapped window of ours with that exact title (or class) exists."""
        found = wait_until(lambda: self._alive_or_raise() and self.windows(name, cls), timeout,
                           what=f"window {name or cls!r} of {self.name}")
        return found[0]

    def wait_popup(self, near=None, timeout=DEFAULT_TIMEOUT, exclude=()):
        """Waits for a new mapped override-redirect window (a menu, a tooltip) and returns it.
        With near=(x, y), only one whose rectangle starts within 40 pixels of that point."""

        def popups():
            for win, _name in reversed(self.x.top_level_windows()):
                if win in exclude:
                    continue
                info = self.x.window_info(win)
                if not info["override_redirect"] or info["width"] <= 1:
                    continue
                if near and (abs(info["x"] - near[0]) > 40 or abs(info["y"] - near[1]) > 40):
                    continue
                return win
            return None

        return wait_until(popups, timeout, what="a popup window")

    def _alive_or_raise(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"{self.name} exited with {self.proc.returncode}; "
                                 f"log: {self.log_path}")
        return True

    def geometry(self, win):
        return self.x.geometry(win)

    def click(self, x, y, button=1):
        self.x.click(x, y, button)

    def right_click(self, x, y):
        self.x.right_click(x, y)

    def drag(self, x1, y1, x2, y2, steps=10, button=1):
        self.x.drag(x1, y1, x2, y2, steps, button)

    def key(self, win, *keys):
        self.x.key(*keys, win=win)

    def close(self, win, method="delete"):
        """Asks a top-level window to close: "delete" sends WM_DELETE_WINDOW as a window manager
        would; "alt+F4" focuses the window and types it."""
        if method == "delete":
            self.x.send_delete(win)
        else:
            self.x.key("alt+F4", win=win)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self.name} still running after {timeout:.1f} s") from None

    def stop(self):
        unregister(self)
        if self.proc is not None and self.proc.poll() is None:
            stop_group(self.proc, grace=1.0)
