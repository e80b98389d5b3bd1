# SPDX-License-Identifier: MIT
"""Wine for the end-to-end harness: a cached 64-bit prefix with Japanese fonts, its sessions,
and the Windows programs run in them.

Wine is stopped by `wineserver -k` with the prefix's own WINEPREFIX, then by a scan for
leftovers that carry exactly that WINEPREFIX in their environment: nothing else is touched.
"""

import contextlib
import fcntl
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from vx_program import Program
from vx_process import build_dir, register, run, spawn, unregister, wait_until

WINE_DLL_OVERRIDES = "mscoree,mshtml=,winemenubuilder.exe=d"


def _tool(name, *fallbacks):
    found = shutil.which(name)
    if found:
        return found
    for path in fallbacks:
        if os.access(path, os.X_OK):
            return path
    return None


WINE64 = _tool("wine64", "/usr/lib/wine/wine64")
WINESERVER = _tool("wineserver", "/usr/lib/wine/wineserver")


# Japanese UI faces of Windows mapped to what fonts-ipafont provides (fc-list: IPAGothic,
# IPAPGothic, IPAMincho, IPAPMincho). "P" faces are proportional, like their MS counterparts.
FONT_REPLACEMENTS = {
    "MS UI Gothic": "IPAPGothic",
    "ＭＳ Ｐゴシック": "IPAPGothic",
    "MS PGothic": "IPAPGothic",
    "ＭＳ ゴシック": "IPAGothic",
    "MS Gothic": "IPAGothic",
    "ＭＳ 明朝": "IPAMincho",
    "MS Mincho": "IPAMincho",
    "ＭＳ Ｐ明朝": "IPAPMincho",
    "MS PMincho": "IPAPMincho",
}
# Tahoma is Wine's UI font (menus, captions) and the forms' font. Where no Tahoma is installed
# (Debian's wine comes without fonts-wine) it is replaced as well, so that Latin and Japanese
# text in menus come from one font.
TAHOMA_FALLBACK = "IPAPGothic"
# Latin faces that Windows falls back from to a Japanese font through font linking. Wine links
# only its own UI faces (Tahoma, Microsoft Sans Serif ... -> "MS UI Gothic", replaced above), so
# an "Arial" label with Japanese text would otherwise show boxes.
FONT_LINKS = {
    "Arial": "ipagp.ttf,IPAPGothic",
    "Times New Roman": "ipamp.ttf,IPAPMincho",
    "Courier New": "ipag.ttf,IPAGothic",
}


def _font_available(family):
    out = subprocess.run(["fc-list", f":family={family}", "family"], capture_output=True)
    return bool(out.stdout.strip())


def font_replacements():
    replacements = dict(FONT_REPLACEMENTS)
    wine_fonts = "/usr/share/wine/fonts"
    has_wine_tahoma = os.path.isdir(wine_fonts) and any(
        n.lower().startswith("tahoma") for n in os.listdir(wine_fonts))
    if not has_wine_tahoma and not _font_available("Tahoma"):
        replacements["Tahoma"] = TAHOMA_FALLBACK
    return replacements


def _reg_file(replacements, links):
    lines = ["Windows Registry Editor Version 5.00", "",
             r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
    lines += [f'"{face}"="{target}"' for face, target in sorted(replacements.items())]
    lines += ["", "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion"
              "\\FontLink\\SystemLink]"]
    for face, target in sorted(links.items()):
        multi_sz = (target + "\0\0").encode("utf-16-le")
        lines.append(f'"{face}"=hex(7):' + ",".join(f"{b:02x}" for b in multi_sz))
    return ("\r\n".join(lines) + "\r\n").encode("utf-16")


class WinePrefix:
    """A 64-bit Wine prefix kept in a cache folder and created once.

    ensure() creates it when missing or incomplete; start(xserver) starts a persistent
    wineserver bound to that X server (one session per prefix at a time: a lock file makes a
    second session wait); stop() ends that server and every process of this prefix.
    """

    MARKER = ".vx-prefix-complete"

    def __init__(self, path=None):
        self.path = os.path.abspath(
            path or os.environ.get("VX_WINEPREFIX") or os.path.join(build_dir(), "wineprefix"))
        self.created_seconds = None  # set when ensure() had to create the prefix
        self.xserver = None
        self._session_lock = None
        if WINE64 is None or WINESERVER is None:
            raise unittest.SkipTest("wine64 is not installed")

    def env(self, xserver=None, extra=None):
        env = dict(os.environ)
        env.update({"WINEPREFIX": self.path, "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": WINE_DLL_OVERRIDES})
        env.pop("WINEARCH", None)
        env.pop("WINESERVER", None)
        xserver = xserver or self.xserver
        if xserver is not None:
            env["DISPLAY"] = xserver.display
        else:
            env.pop("DISPLAY", None)
        if extra:
            env.update(extra)
        return env

    def _marker_text(self):
        return repr((sorted(font_replacements().items()), sorted(FONT_LINKS.items())))

    def is_complete(self):
        try:
            with open(os.path.join(self.path, self.MARKER), encoding="utf-8") as f:
                marker = f.read()
        except OSError:
            return False
        return marker == self._marker_text() and os.path.exists(
            os.path.join(self.path, "system.reg"))

    @contextlib.contextmanager
    def _lock(self, name, timeout):
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        fd = os.open(self.path + name, os.O_CREAT | os.O_RDWR, 0o644)
        try:
            wait_until(lambda: try_flock(fd), timeout, 0.2, what=f"lock {self.path}{name}")
            yield fd
        finally:
            os.close(fd)

    def ensure(self):
        if self.is_complete():
            return self
        with self._lock(".session-lock", 600):  # never while a session runs on it
            if self.is_complete():  # another process made it while we waited
                return self
            started = time.monotonic()
            env = self.env()
            if not os.path.exists(os.path.join(self.path, "system.reg")):
                shutil.rmtree(self.path, ignore_errors=True)  # a half-made prefix
                run([WINE64, "wineboot", "-i"], env=env, timeout=300, capture=False)
            with tempfile.NamedTemporaryFile(suffix=".reg", delete=False) as reg:
                reg.write(_reg_file(font_replacements(), FONT_LINKS))
            try:
                run([WINE64, "regedit", "/S", reg.name], env=env, timeout=120, capture=False)
            finally:
                os.unlink(reg.name)
            # Waits until the server has flushed the registry and every process has ended.
            run([WINESERVER, "-w"], env=env, timeout=120, capture=False)
            with open(os.path.join(self.path, self.MARKER), "w", encoding="utf-8") as f:
                f.write(self._marker_text())
            self.created_seconds = time.monotonic() - started
        return self

    def start(self, xserver, lock_timeout=600):
        """Starts `wineserver -p` and one wineboot on xserver's display, so that the services
        are up before the first program and never hold a program's output pipes."""
        self.ensure()
        self._session_lock = os.open(self.path + ".session-lock", os.O_CREAT | os.O_RDWR, 0o644)
        try:
            wait_until(lambda: try_flock(self._session_lock), lock_timeout, 0.5,
                       what=f"the Wine prefix {self.path} to be free")
        except BaseException:
            os.close(self._session_lock)
            self._session_lock = None
            raise
        register(self)
        # Holding the lock, whatever still runs on this prefix was left by a runner that died:
        # its server would still talk to that runner's X display.
        self._end_processes()
        self.xserver = xserver
        try:
            env = self.env(xserver)
            # Persistent for a while after the last program: should this runner die without
            # stopping it, the server and Wine's services still go away by themselves.
            run([WINESERVER, "-p120"], env=env, capture=False)
            run([WINE64, "wineboot"], env=env, timeout=120, capture=False)
        except BaseException:
            self.stop()
            raise
        return self

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def _our_processes(self):
        """Pids of processes whose environment carries exactly this WINEPREFIX."""
        needle = b"\0WINEPREFIX=" + os.fsencode(self.path) + b"\0"
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    environ = b"\0" + f.read()
            except OSError:
                continue
            if needle in environ:
                found.append(int(entry))
        return found

    def _end_processes(self):
        with contextlib.suppress(Exception):
            run([WINESERVER, "-k"], env=self.env(), timeout=30, check=False, capture=False)
        try:
            wait_until(lambda: not self._our_processes(), 10, 0.1, what="Wine to end")
        except TimeoutError:
            for pid in self._our_processes():
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)

    def stop(self):
        unregister(self)
        if self._session_lock is not None:
            self._end_processes()
            self.xserver = None
            os.close(self._session_lock)
            self._session_lock = None

    def launch(self, exe, args=(), env=None, xserver=None, log_dir=None):
        return WineApp(self, xserver or self.xserver, exe, args, env, log_dir).start()


def try_flock(fd):
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except BlockingIOError:
        return False


class WineApp(Program):
    """One Windows program run by wine64. Its exit code is wine64's exit code."""

    def __init__(self, prefix, xserver, exe, args=(), env=None, log_dir=None):
        super().__init__(xserver, exe, args, env, log_dir)
        self.prefix = prefix

    def _spawn(self, log):
        # The Wine loader must outlive nothing of ours: no death signal, Wine tears its own
        # processes down through the wineserver.
        return spawn([WINE64, self.exe, *self.args], env=self.prefix.env(self.x, self.extra_env),
                     stdout=log, stderr=subprocess.STDOUT, cwd=os.path.dirname(self.exe),
                     die_with_parent=False)
