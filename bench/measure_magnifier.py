# SPDX-License-Identifier: MIT
"""Measures what magnifying costs on Xvfb: the native magnifier (orvalen, Qt) and Orvalen.exe
under Wine, next to xzoom doing the same job.

One run, one X server (Xvfb 3840x2160 with openbox), one textured picture on screen:

1. CPU of the native orvalen at its 100 ms copy cadence, split into the program's own process
   and the X server, for a 200x100 source stretched into a 400x200 client and a 960x540 source
   into a 1920x1080 client, each on a still picture and on a picture that changes before every
   copy (a 16x16 square inside the source, or the whole source, changes colour every 40 ms);
2. the same for Orvalen.exe under wine64, split further into wineserver and the prefix's other
   Wine processes;
3. the same for xzoom (-mag 2, -delay 100) on the same source rectangles;
4. idle: each magnifier before any range is chosen and with its about dialog open, beside a
   bare Win32 window with no timer (the harness's probe) under the same Wine;
5. each magnifier's resident memory after one and after ten minutes of magnifying;
6. the display-shrink check, on an X server of its own: each program magnifies a source near
   the far corner of a 2400x1400 screen, the screen shrinks to 1280x800 under it (xrandr) and
   grows back; does the program still run and copy again?

CPU is read from /proc/<pid>/stat (utime + stime) at the start and the end of a fixed interval
and given as % of one core. Copies are counted with the X DAMAGE extension on the magnifying
window, so the table also says how many copies per second were really made and what one cost.

Run from the repository root after building the linux and x86_64 presets (a program that is
not built is left out, and so are its rows):

    python3 bench/measure_magnifier.py           # about 30 minutes
    python3 bench/measure_magnifier.py --quick   # about 8 minutes

See bench/README.md for what each number means.
"""

import argparse
import contextlib
import datetime
import hashlib
import os
import platform
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Our own caches and Wine prefix: other engineers' e2e runs use build-e2e/ at the same time.
os.environ.setdefault("VX_BUILD_DIR", os.path.join(REPO, "build-measure"))
os.environ.setdefault("VX_WINEPREFIX", os.path.join(os.environ["VX_BUILD_DIR"], "wineprefix"))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))

import vxharness as vx  # noqa: E402
from vx_process import spawn, stop_group  # noqa: E402
from vx_xserver import XConnection  # noqa: E402

sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
from test_harness import probe_exe  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")
SCREEN = (3840, 2160)
PATTERN_ORIGIN = (20, 20)
PATTERN_SIZE = (1000, 580)
# Where the magnifying windows' client areas go: clear of the picture, so that no window ever
# magnifies itself.
CLIENT_ORIGIN = (1200, 700)
DEFAULT_EXE = os.path.join(REPO, "build", "x86_64", "app", "Orvalen.exe")
DEFAULT_NATIVE = os.path.join(REPO, "build", "linux", "app", "orvalen")
NATIVE = "orvalen (native)"
WINE = "Orvalen.exe (Wine)"


class Case:
    """One source rectangle and the window it is stretched into (both magnified by 2)."""

    def __init__(self, name, source_w, source_h, client_w, client_h):
        self.name = name
        self.source = vx.Rect(PATTERN_ORIGIN[0] + 22, PATTERN_ORIGIN[1] + 22, source_w, source_h)
        self.client = (client_w, client_h)

    @property
    def drag(self):
        """The overlay drag: the magnifier insets the range by 2 pixels on every side."""
        s = self.source
        return (s.x - 2, s.y - 2, s.x + s.width + 2, s.y + s.height + 2)

    def label(self):
        return (f"({self.name}) {self.source.width}x{self.source.height} -> "
                f"{self.client[0]}x{self.client[1]}")


CASES = [Case("a", 200, 100, 400, 200), Case("b", 960, 540, 1920, 1080)]


# ---------------------------------------------------------------------------------------------
# /proc


def read_stat(pid):
    """(ppid, cpu ticks = utime + stime, start time) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            raw = f.read()
    except OSError:
        return None
    fields = raw[raw.rindex(b")") + 2 :].split()
    return int(fields[1]), int(fields[11]) + int(fields[12]), int(fields[19])


def read_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for {pid}")


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def process_tree(root):
    """root and all its descendants (one scan of /proc)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            st = read_stat(int(entry))
            if st:
                children.setdefault(st[0], []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, ()))
    return found


def wine_processes(prefix_path):
    """Pids whose environment carries exactly this WINEPREFIX (as the harness finds them)."""
    needle = b"\0WINEPREFIX=" + os.fsencode(prefix_path) + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        with contextlib.suppress(OSError):
            with open(f"/proc/{entry}/environ", "rb") as f:
                if needle in b"\0" + f.read():
                    found.append(int(entry))
    return found


class CpuWindow:
    """CPU ticks of named groups of processes between start() and stop(), as % of one core."""

    def __init__(self, groups):
        self.groups = groups  # name -> [pid]
        self._start = self._end = None
        self.seconds = None

    def _snapshot(self):
        snap = {}
        for name, pids in self.groups.items():
            snap[name] = {pid: st for pid in pids if (st := read_stat(pid))}
        return time.monotonic(), snap

    def start(self):
        self._start = self._snapshot()

    def stop(self):
        self._end = self._snapshot()
        self.seconds = self._end[0] - self._start[0]

    def cpu_seconds(self, name):
        before, after = self._start[1][name], self._end[1][name]
        ticks = 0
        for pid, (_ppid, end_ticks, started) in after.items():
            begin = before.get(pid)
            # A pid that is new (or reused) within the interval counts from zero.
            ticks += end_ticks - (begin[1] if begin and begin[2] == started else 0)
        return ticks / CLK_TCK

    def percent(self, name):
        return 100.0 * self.cpu_seconds(name) / self.seconds


# ---------------------------------------------------------------------------------------------
# Counting copies: X DAMAGE events on the window that shows them


class DamageCounter:
    """Counts drawing bursts on one X window through the DAMAGE extension (raw rectangles).

    Every copy ends in one or a few image puts into the window within a few milliseconds; puts
    closer together than `gap_ms` (server time) are one copy. A thread reads the events; the
    connection sends no requests after set-up, so the count costs the X server next to nothing.
    """

    def __init__(self, display, window, gap_ms=30):
        self.gap_ms = gap_ms
        self.copies = []  # (monotonic time of arrival, server ms) of each burst's first put
        self._last_server_ms = None
        self._stop = False
        self.conn = XConnection(display)
        self.sock = self.conn.sock
        present, self.opcode, self.first_event = self.conn.query_extension("DAMAGE")
        if not present:
            raise RuntimeError("the X server has no DAMAGE extension")
        # QueryVersion must come first; then DamageCreate(damage, drawable, RawRectangles).
        self.sock.sendall(struct.pack("<BBHII", self.opcode, 0, 3, 1, 1))
        self.conn.reply()
        self.sock.sendall(struct.pack("<BBHIIBxxx", self.opcode, 1, 4, self.conn.id_base,
                                      window, 0))
        self.sock.settimeout(0.5)
        self._thread = threading.Thread(target=self._read_events, daemon=True)
        self._thread.start()

    def _read_events(self):
        while not self._stop:
            try:
                packet = self.conn.recv(32)
            except socket.timeout:
                continue
            except OSError:
                return
            if packet[0] & 0x7F != self.first_event:
                continue
            server_ms = struct.unpack_from("<I", packet, 12)[0]
            last, self._last_server_ms = self._last_server_ms, server_ms
            if last is None or (server_ms - last) & 0xFFFFFFFF > self.gap_ms:
                self.copies.append((time.monotonic(), server_ms))

    def count(self, since=None, until=None):
        return sum(1 for t, _ in self.copies
                   if (since is None or t >= since) and (until is None or t < until))

    def interval_ms(self, since, until):
        """Median time between copies within the window, from the server's clock."""
        ms = [s for t, s in self.copies if since <= t < until]
        steps = [(b - a) & 0xFFFFFFFF for a, b in zip(ms, ms[1:])]
        return statistics.median(steps) if steps else float("nan")

    def close(self):
        self._stop = True
        self._thread.join(2)
        self.sock.close()


# ---------------------------------------------------------------------------------------------
# What is on screen


def texture(x, y):
    # Fine, colourful detail everywhere: nothing in the picture is flat or repeats quickly, so
    # the stretch has real work on every pixel.
    return (((x * 5) ^ (y * 3)) & 255, ((x * y) >> 3) & 255, ((x + 2 * y) * 3) & 255)


def mean_colour(shot):
    n = shot.width * shot.height
    return tuple(sum(shot.data[c::3]) / n for c in range(3))


def image_check(x, case, out_dir, tag):
    """Saves the magnifying window's client and compares its mean colour with the source's: a
    wrong range or a window that shows itself gives a clearly different mean."""
    cx, cy = CLIENT_ORIGIN
    shot = x.screenshot((cx, cy, *case.client), remember=False)
    source = x.screenshot(case.source, remember=False)
    shot.save(os.path.join(out_dir, f"{tag}-{case.name}.png"))
    diff = max(abs(a - b) for a, b in zip(mean_colour(shot), mean_colour(source)))
    return f"mean colour off by {diff:.1f}" + ("" if diff < 8 else " (WRONG PICTURE?)")


class Flicker:
    """Keeps the picture under a source rectangle changing: a 16x16 square inside it (or, with
    everywhere, a rectangle over all of it) takes a new colour every 40 ms, more often than any
    copy, so no two copies see the same source. The small square costs the X server next to
    nothing; filling the whole source costs it the same for every program measured."""

    def __init__(self, display, case, everywhere=False, period=0.04):
        s = case.source
        if everywhere:
            self.patch = vx.Patch(display, s.x, s.y, s.width, s.height, (0, 0, 0))
        else:
            self.patch = vx.Patch(display, s.x + s.width // 2, s.y + s.height // 2, 16, 16,
                                  (0, 0, 0))
        self.period = period
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        n = 0
        while not self._stop.wait(self.period):
            n += 1
            self.patch.recolour(((n * 37) & 255, (n * 91) & 255, (n * 13) & 255), sync=False)

    def close(self):
        self._stop.set()
        self._thread.join(2)
        self.patch.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# ---------------------------------------------------------------------------------------------
# Driving the programs


def place_client(x, win, case, timeout=20):
    """Sizes and moves a managed window so that its client area is case.client at
    CLIENT_ORIGIN. openbox places its frame where it is asked to put the window, so the move is
    corrected by what the frame adds until the client lands."""
    w, h = case.client
    target = list(CLIENT_ORIGIN)

    def placed():
        g = x.geometry(win)
        if (g.width, g.height) != (w, h):
            x.xdotool("windowsize", win, w, h)
            return False
        if (g.x, g.y) != CLIENT_ORIGIN:
            target[0] += CLIENT_ORIGIN[0] - g.x
            target[1] += CLIENT_ORIGIN[1] - g.y
            x.xdotool("windowmove", win, *target)
            return False
        return True

    vx.wait_until(placed, timeout, 0.3, what=f"client {w}x{h} at {CLIENT_ORIGIN}")


def window_named(x, app, name, timeout=30):
    """The mapped window with exactly that title. By title alone: `xdotool search` joins a
    --pid and a --name condition with "any", so a search by both lists every window of the
    process."""
    found = vx.wait_until(lambda: app.proc.poll() is None and x.search(name=name), timeout,
                          what=f"window {name!r}")
    if len(found) != 1:
        raise RuntimeError(f"{len(found)} windows named {name!r}")
    return found[0]


def select_range(x, app, win, case):
    """Right click -> "範囲指定" -> left drag over the overlay; returns when the overlay is gone."""
    g = x.geometry(win)
    popups_before = {w for w, _ in x.top_level_windows()}
    app.right_click(g.x + g.width // 2, g.y + g.height // 2)
    app.wait_popup(exclude=popups_before)
    x.key("Down", "Return")  # the first item
    overlay = window_named(x, app, "SelectRangeForm")
    screen = (x.width, x.height)
    try:
        vx.wait_until(lambda: x.geometry(overlay)[2:] == screen, 10, what="overlay")
    except TimeoutError:
        raise RuntimeError(f"the overlay covers {x.geometry(overlay)}, not the screen") from None
    x1, y1, x2, y2 = case.drag
    app.drag(x1, y1, x2, y2, steps=12)
    vx.wait_until(lambda: not x.viewable(overlay), 20, what="overlay closed")


def wait_copies(counter, n=3, timeout=30):
    vx.wait_until(lambda: counter.count() >= n, timeout, 0.1, what=f"{n} copies")


class Row:
    def __init__(self, case, program, picture=""):
        self.case, self.program, self.picture = case, program, picture
        self.copies_per_s = self.interval_ms = None
        self.cpu = {}  # column -> % of one core
        self.cpu_ms_per_copy = self.program_ms_per_copy = None
        self.check = ""
        self.memory = None


def measure(case, program, groups, warmup, interval, counter=None, picture=""):
    """CPU of the groups over `interval` seconds after `warmup`; with a counter, also the
    copies made in that interval (waiting first until copies come at all)."""
    row = Row(case, program, picture)
    if counter:
        wait_copies(counter)
    time.sleep(warmup)
    window = CpuWindow(groups)
    window.start()
    t0 = time.monotonic()
    time.sleep(interval)
    window.stop()
    t1 = time.monotonic()
    row.cpu = {name: window.percent(name) for name in groups}
    if counter:
        copies = counter.count(t0, t1)
        row.copies_per_s = copies / (t1 - t0)
        row.interval_ms = counter.interval_ms(t0, t1)
        if copies:
            total = sum(window.cpu_seconds(name) for name in groups if name != "openbox")
            row.cpu_ms_per_copy = 1000 * total / copies
            row.program_ms_per_copy = 1000 * window.cpu_seconds("program") / copies
    return row


def xvfb_groups(x):
    # The harness offers no accessor for the pids of the processes it started itself.
    server = x._server.pid
    if comm(server) != "Xvfb":
        raise RuntimeError(f"pid {server} is {comm(server)!r}, not the X server")
    return {"Xvfb": [server], "openbox": [x._wm.pid] if x._wm else []}


def run_baseline(x, warmup, interval):
    """The X server with the picture shown and nothing magnifying."""
    return measure(None, "nothing (baseline)", xvfb_groups(x), warmup, interval)


def run_xzoom(x, case, args, out_dir):
    """xzoom on the same source, magnified by 2, one frame every 100 ms (its -delay, in ms,
    is the pause after each frame, like Orvalen's re-armed timer); a still picture, then a
    changing one. Returns both rows."""
    s = case.source
    log = open(os.path.join(out_dir, f"xzoom-{case.name}.log"), "wb")
    proc = spawn(["xzoom", "-display", x.display, "-mag", "2", "-delay", "100",
                  "-source", f"{s.width}x{s.height}+{s.x}+{s.y}"],
                 env=x.env(), stdout=log, stderr=log)
    log.close()
    counter = None
    try:
        win = vx.wait_until(lambda: proc.poll() is None and x.search(name="xzoom x2"), 20,
                            what="the xzoom window")[0]
        place_client(x, win, case)
        counter = DamageCounter(x.display, win)
        groups = {"program": process_tree(proc.pid), **xvfb_groups(x)}
        row = measure(case, "xzoom", groups, args.warmup, args.interval, counter, "still")
        row.check = image_check(x, case, out_dir, "xzoom")
        with Flicker(x.display, case):
            changing = measure(case, "xzoom", groups, args.warmup, args.interval, counter,
                               "changing")
        with Flicker(x.display, case, everywhere=True):
            everywhere = measure(case, "xzoom", groups, args.warmup, args.interval, counter,
                                 "changing everywhere")
        return [row, changing, everywhere]
    finally:
        if counter:
            counter.close()
        stop_group(proc)


def start_orvalen(x, session, exe, case):
    app = session.launch(exe)
    win = window_named(x, app, "Vexelo")
    place_client(x, win, case)
    return app, win


def orvalen_groups(x, prefix, app):
    tree = process_tree(app.proc.pid)
    wine = wine_processes(prefix.path)
    server = [p for p in wine if comm(p).startswith("wineserver")]
    services = [p for p in wine if p not in tree and p not in server]
    return {"program": tree, "wineserver": server, "Wine services": services, **xvfb_groups(x)}


def native_groups(x, session, app):
    return {"program": process_tree(app.proc.pid), **xvfb_groups(x)}


def open_about(x, app, win):
    """Right click -> "バージョン情報" (the last item); returns the dialog's window."""
    g = x.geometry(win)
    popups_before = {w for w, _ in x.top_level_windows()}
    app.right_click(g.x + g.width // 2, g.y + g.height // 2)
    app.wait_popup(exclude=popups_before)
    x.key("Up", "Return")
    return window_named(x, app, "バージョン情報")


def run_bare_window(x, prefix, args):
    """A bare Win32 window with no timer (the harness's probe) under the same Wine session."""
    app = prefix.launch(probe_exe())
    try:
        window_named(x, app, "Probe")
        return measure(None, "bare Win32 window, no timer (Wine)",
                       orvalen_groups(x, prefix, app), args.warmup, args.interval, picture="idle")
    finally:
        app.stop()


def run_orvalen(x, session, exe, case, args, out_dir, program, groups_of, memory=None,
                idle=False):
    """Measures one magnifier (`program` names it in the rows; groups_of(x, session, app) says
    which processes count) for one case on a still picture, then on a changing one. With idle,
    first measures the program before any range is chosen (its timer is off then) and with its
    about dialog open. With memory=(m1, m2), keeps magnifying and reads VmRSS m1 and m2 seconds
    after its CPU rows. Returns the rows measured."""
    app, win = start_orvalen(x, session, exe, case)
    counter = DamageCounter(x.display, win)
    rows = []
    tag = "native" if program == NATIVE else "orvalen"
    try:
        if idle:
            rows.append(measure(None, f"{program}, no range chosen yet",
                                groups_of(x, session, app), args.warmup, args.interval,
                                picture="idle"))
            about = open_about(x, app, win)
            rows.append(measure(None, f"{program}, about dialog open",
                                groups_of(x, session, app), args.warmup, args.interval,
                                picture="idle"))
            app.close(about)
            vx.wait_until(lambda: x.viewable(win), 20, what="the magnifier shown again")
        select_range(x, app, win, case)
        groups = groups_of(x, session, app)
        row = measure(case, program, groups, args.warmup, args.interval, counter, "still")
        row.check = image_check(x, case, out_dir, tag)
        rows.append(row)
        with Flicker(x.display, case):
            rows.append(measure(case, program, groups, args.warmup, args.interval, counter,
                                "changing"))
        with Flicker(x.display, case, everywhere=True):
            rows.append(measure(case, program, groups, args.warmup, args.interval, counter,
                                "changing everywhere"))
        if memory:
            # The CPU rows took their time: the marks count from here, on a still picture.
            row.memory = trace_memory(app.proc.pid, counter, time.monotonic(), memory, out_dir,
                                      groups, f"{tag}-rss.csv")
        app.close(win)
        app.wait_exit(10)
        return rows
    finally:
        counter.close()
        app.stop()


def trace_memory(pid, counter, accepted, marks, out_dir, groups, name, every=10):
    """VmRSS every `every` seconds and at both marks (seconds since `accepted`),
    written to a CSV as it goes; the trend is a least-squares slope from the first mark on.
    CPU between the marks is measured as well: the same figure over a much longer interval."""
    m1, m2 = marks
    cpu = CpuWindow(groups)
    schedule = sorted(set(range(0, int(m2), every)) | {m1, m2})
    values, late = {}, []
    path = os.path.join(out_dir, name)
    with open(path, "w") as f:
        f.write("seconds,vmrss_kib,copies\n")
        for mark in schedule:
            time.sleep(max(0.0, accepted + mark - time.monotonic()))
            rss, copies = read_rss_kib(pid), counter.count(since=accepted)
            f.write(f"{mark:g},{rss},{copies}\n")
            f.flush()
            if mark in marks:
                values[mark] = (rss, copies)
                if mark == m1:
                    cpu.start()
                else:
                    cpu.stop()
            if mark >= m1:
                late.append((mark, rss))
    mt = statistics.fmean(t for t, _ in late)
    mr = statistics.fmean(r for _, r in late)
    var = sum((t - mt) ** 2 for t, _ in late)
    slope = 60 * sum((t - mt) * (r - mr) for t, r in late) / var if var else float("nan")
    return {"marks": marks, "values": values, "min": min(r for _, r in late),
            "max": max(r for _, r in late), "slope_kib_per_min": slope, "trace": path,
            "cpu": {name: cpu.percent(name) for name in groups},
            "copies_per_s": (values[m2][1] - values[m1][1]) / cpu.seconds}


# ---------------------------------------------------------------------------------------------
# Report


def command_output(argv):
    with contextlib.suppress(Exception):
        r = subprocess.run(argv, capture_output=True, text=True, timeout=30)
        return (r.stdout + r.stderr).strip().splitlines()[0]
    return "?"


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:12]


def machine_facts(native, wine):
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    facts = {
        "date (UTC)": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M"),
        "nproc": str(os.cpu_count()),
        "CPU": model,
        "kernel": platform.release(),
        "X server": "Xvfb " + command_output(["dpkg-query", "-W", "-f", "${Version}", "xvfb"])
        + f", screen {SCREEN[0]}x{SCREEN[1]}x24, openbox",
        "xzoom": command_output(["dpkg-query", "-W", "-f", "${Version}", "xzoom"]),
    }
    if native:
        facts["orvalen"] = (f"native build, sha256 {sha(native)}…, Qt "
                            + command_output(["dpkg-query", "-W", "-f", "${Version}",
                                              "libqt6widgets6"]))
    if wine:
        facts["Wine"] = command_output([vx.WINE64, "--version"])
        facts["Orvalen.exe"] = f"x86_64 build, sha256 {sha(wine)}…"
    facts["load average at start"] = load
    return facts


def num(value, digits=1):
    return "—" if value is None else f"{value:.{digits}f}"


CPU_COLUMNS = ["program", "wineserver", "Wine services", "Xvfb"]


def cpu_table(rows):
    lines = ["| case | picture | program | copies/s | median ms between copies | program % "
             "| wineserver % | Wine services % | Xvfb % | sum % | CPU ms per copy (sum) |",
             "|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for r in rows:
        total = sum(r.cpu.get(c, 0.0) for c in CPU_COLUMNS)
        cells = [r.case.label() if r.case else "—", r.picture or "—", r.program,
                 num(r.copies_per_s, 2),
                 num(r.interval_ms, 0), *(num(r.cpu.get(c)) for c in CPU_COLUMNS),
                 num(total), num(r.cpu_ms_per_copy)]
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def per_copy_notes(rows):
    """Both programs wait 100 ms after a copy ends, so median gap - 100 ms is one copy's wall
    time; next to the program's own CPU per copy it shows whether the copy waits or computes."""
    notes = []
    for r in rows:
        if r.program_ms_per_copy is not None:
            notes.append(f"- {r.program}, case {r.case.name}, {r.picture}: one copy takes about "
                         f"{r.interval_ms - 100:.0f} ms of wall time and "
                         f"{r.program_ms_per_copy:.1f} ms of the program's own CPU")
    return notes


def memory_table(row):
    m = row.memory
    (m1, m2), values = m["marks"], m["values"]
    (r1, c1), (r2, c2) = values[m1], values[m2]
    return [f"Resident memory (VmRSS) of {row.program} while magnifying case "
            f"{row.case.label()}; times count from the end of its CPU rows (still picture; "
            "copies skipped while it stays still are not counted):", "",
            f"| after {m1:g} s | after {m2:g} s | difference | min–max from {m1:g} s on "
            f"| trend from {m1:g} s on |",
            "|---:|---:|---:|---:|---:|",
            f"| {r1} KiB ({c1} copies) | {r2} KiB ({c2} copies) | {r2 - r1:+d} KiB | "
            f"{m['min']}–{m['max']} KiB | {m['slope_kib_per_min']:+.1f} KiB/min |",
            "", f"Meanwhile, from {m1:g} s to {m2:g} s: {m['copies_per_s']:.2f} copies/s; CPU "
            + ", ".join(f"{name} {m['cpu'][name]:.1f} %" for name in CPU_COLUMNS
                        if name in m["cpu"]) + ".",
            "", f"Trace (every 10 s): {os.path.relpath(m['trace'], REPO)}"]


def total(r):
    return sum(r.cpu.get(c, 0.0) for c in CPU_COLUMNS)


def ratios(rows):
    xzoom = {(r.case.name, r.picture): r for r in rows if r.case and r.program == "xzoom"}
    lines = []
    for r in rows:
        other = xzoom.get((r.case.name, r.picture)) if r.case else None
        if other is not None and r is not other and total(other) > 0:
            lines.append(f"- case {r.case.name}, {r.picture} picture: {r.program} "
                         f"{total(r):.1f} % vs xzoom {total(other):.1f} % = "
                         f"{total(r) / total(other):.2f}x")
    idle = [r for r in rows if r.picture == "idle"]
    lines += [f"- idle, {r.program}: {total(r):.2f} %" for r in idle]
    return lines


# The native magnifier's goals, against xzoom in the same run.
GOAL_RATIO = 0.5
GOAL_COPIES = 9.5


def goals(rows):
    """One line per case and picture: the native magnifier's CPU (process + X server) against
    xzoom's, its copies a second; then its idle CPU. Each with the goal it meets or misses."""
    xzoom = {(r.case.name, r.picture): r for r in rows if r.case and r.program == "xzoom"}
    lines = ["| case | picture | orvalen % | xzoom % | ratio (goal ≤ 0.5) "
             "| copies/s (goal ≥ 9.5) |", "|---|---|---:|---:|---:|---:|"]
    for r in rows:
        other = xzoom.get((r.case.name, r.picture)) if r.case else None
        if r.program != NATIVE or other is None:
            continue
        ratio = total(r) / total(other) if total(other) > 0 else float("nan")
        if r.picture == "still":
            copies = "— (nothing changed: no copy drawn)"
        else:
            copies = (f"{num(r.copies_per_s, 2)} "
                      f"{'ok' if (r.copies_per_s or 0) >= GOAL_COPIES else 'MISSED'}")
        lines.append(f"| {r.case.label()} | {r.picture} | {total(r):.1f} | {total(other):.1f} | "
                     f"{ratio:.2f} {'ok' if ratio <= GOAL_RATIO else 'MISSED'} | {copies} |")
    for r in rows:
        if r.picture == "idle" and r.program.startswith(NATIVE):
            lines.append(f"| idle | {r.program.removeprefix(NATIVE + ', ')} | {total(r):.2f} | — "
                         f"| — | — |")
    return lines


def shrink_table(results):
    lines = ["| program | tries | still running after | copying again after the screen "
             "grew back | first failure |", "|---|---:|---:|---:|---|"]
    for program, tries in results.items():
        alive = sum(1 for t in tries if t["alive"])
        copying = sum(1 for t in tries if t["copying"])
        failure = next((t["note"] for t in tries if not (t["alive"] and t["copying"])), "—")
        lines.append(f"| {program} | {len(tries)} | {alive} | {copying} | {failure} |")
    return lines


def render(facts, rows, args, memory_rows, shrink):
    lines = ["# Magnifier CPU and memory: native and under Wine (Xvfb)", ""]
    lines += [f"- {k}: {v}" for k, v in facts.items()]
    lines += [f"- warm-up {args.warmup:g} s, then a CPU interval of {args.interval:g} s per row"
              + (" (--quick)" if args.quick else ""), ""]
    lines += ["CPU in % of one core over the interval (utime + stime from /proc); copies counted "
              "on the magnifying window through X DAMAGE.", ""]
    lines += cpu_table(rows)
    if any(r.program == NATIVE for r in rows):
        lines += ["", "The native magnifier's goals (CPU of process + X server against xzoom in "
                  "the same run):", ""] + goals(rows)
    lines += ["", "Per copy:", ""] + per_copy_notes(rows)
    checks = [f"- {r.program}, case {r.case.name}: {r.check}" for r in rows if r.check]
    lines += ["", "Against xzoom in the same run (sum of program, wineserver, Wine services and "
              "Xvfb):", ""] + ratios(rows)
    openbox = max((r.cpu.get("openbox", 0.0) for r in rows), default=0.0)
    checks.append(f"- openbox (in no sum): at most {openbox:.1f} % in any row")
    lines += ["", "Checks (screenshots next to this file):", ""] + checks
    for row in memory_rows:
        lines += [""] + memory_table(row)
    if shrink:
        lines += ["", f"Display shrink ({SHRINK_LARGE[0]}x{SHRINK_LARGE[1]} -> "
                  f"{SHRINK_SMALL[0]}x{SHRINK_SMALL[1]} -> back, with xrandr, while magnifying "
                  "a source that the small screen does not show):", ""] + shrink_table(shrink)
    with open("/proc/loadavg") as f:
        lines += ["", f"Load average at the end: {' '.join(f.read().split()[:3])}"]
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------------------------
# The display shrinks under the source


SHRINK_LARGE = (2400, 1400)
SHRINK_SMALL = (1280, 800)
# A source and a window that only the large screen shows.
SHRINK_CASE = Case("shrink", 200, 100, 400, 200)
SHRINK_CASE.source = vx.Rect(2000, 1100, 200, 100)


def screen_is(x, size):
    return [m[2:4] for m in x.monitors()] == [size]


def resize_screen(x, size):
    subprocess.run(["xrandr", "-s", f"{size[0]}x{size[1]}"], env=x.env(), check=True,
                   timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    vx.wait_until(lambda: screen_is(x, size), 30, what=f"the screen at {size}")


def shrink_once(x, name, start, settle):
    """Starts a magnifier of SHRINK_CASE with start() -> (process, window), shrinks the screen
    under it and grows it back. Returns what happened."""
    if not screen_is(x, SHRINK_LARGE):
        resize_screen(x, SHRINK_LARGE)
    proc, win, stop = start()
    counter = DamageCounter(x.display, win)
    # A changing source: a magnifier may skip copies of a still picture.
    flicker = Flicker(x.display, SHRINK_CASE)
    try:
        wait_copies(counter)
        resize_screen(x, SHRINK_SMALL)
        # Ten copy periods with the source gone from the screen.
        deadline = time.monotonic() + settle
        while time.monotonic() < deadline and proc.poll() is None:
            time.sleep(0.1)
        resize_screen(x, SHRINK_LARGE)
        after = counter.count()
        try:
            vx.wait_until(lambda: proc.poll() is not None or counter.count() >= after + 3, 10,
                          0.1, what="copies again")
        except TimeoutError:
            pass
        alive = proc.poll() is None
        copying = alive and counter.count() >= after + 3
        note = ("—" if alive and copying else
                f"exited with {proc.returncode}" if not alive else "no copy after growing back")
        return {"alive": alive, "copying": copying, "note": note}
    finally:
        flicker.close()
        counter.close()
        stop()


def run_shrink_checks(programs, tries, out_dir):
    """Each program in turn on an Xvfb of its own whose screen shrinks and grows `tries`
    times: no window manager, which would pull windows back onto the screen by itself."""
    results = {}
    with vx.XServer(*SHRINK_LARGE) as x:
        x.add_mode(*SHRINK_SMALL)
        picture = os.path.join(vx.build_dir(), "texture-shrink.png")
        vx.make_pattern(picture, 300, 200, texture)
        x.show_pattern(picture, SHRINK_CASE.source.x - 40, SHRINK_CASE.source.y - 40)

        def xzoom():
            s = SHRINK_CASE.source
            log = open(os.path.join(out_dir, "xzoom-shrink.log"), "ab")
            proc = spawn(["xzoom", "-display", x.display, "-mag", "2", "-delay", "100",
                          "-source", f"{s.width}x{s.height}+{s.x}+{s.y}", "-geometry", "+1500+700"],
                         env=x.env(), stdout=log, stderr=log)
            log.close()
            win = vx.wait_until(lambda: proc.poll() is None and x.search(name="xzoom x2"), 20,
                                what="the xzoom window")[0]
            return proc, win, lambda: stop_group(proc)

        def magnifier(session, exe):
            def start():
                app = session.launch(exe)
                win = window_named(x, app, "Vexelo")
                x.xdotool("windowmove", win, 1500, 700)
                select_range(x, app, win, SHRINK_CASE)
                return app.proc, win, app.stop
            return start

        for program, exe in programs:
            progress(f"display shrink: {program}, {tries} times")
            if program == "xzoom":
                results[program] = [shrink_once(x, program, xzoom, 1.0) for _ in range(tries)]
                continue
            session = vx.NativeSession() if program == NATIVE else vx.WinePrefix()
            with session:
                session.start(x)
                results[program] = [shrink_once(x, program, magnifier(session, exe), 1.0)
                                    for _ in range(tries)]
    return results


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true",
                        help="short run: 10 s intervals, memory after 20 s and 60 s, 3 shrinks")
    parser.add_argument("--exe", default=DEFAULT_EXE, help="the x86_64 Orvalen.exe")
    parser.add_argument("--native", default=DEFAULT_NATIVE, help="the native orvalen")
    parser.add_argument("--programs", default="native,wine,xzoom",
                        help="which to measure, of native, wine and xzoom (default: all)")
    parser.add_argument("--shrink-tries", type=int,
                        help="display shrinks per program (default 20, 3 with --quick; 0: none)")
    parser.add_argument("--out", default=os.path.join(REPO, "build", "measure"),
                        help="folder for the report, screenshots and the memory traces")
    parser.add_argument("--interval", type=float, help="CPU interval per row, seconds")
    parser.add_argument("--warmup", type=float, help="seconds of copying before an interval")
    args = parser.parse_args(argv)
    args.interval = args.interval or (10.0 if args.quick else 20.0)
    args.warmup = args.warmup or (3.0 if args.quick else 5.0)
    if args.shrink_tries is None:
        args.shrink_tries = 3 if args.quick else 20
    marks = (20.0, 60.0) if args.quick else (60.0, 600.0)
    wanted = set(args.programs.split(","))
    if wanted - {"native", "wine", "xzoom"}:
        parser.error(f"unknown programs in --programs {args.programs}")

    if "xzoom" in wanted and not shutil.which("xzoom"):
        print("xzoom is missing: bash scripts/install-deps.sh", file=sys.stderr)
        return 2
    os.makedirs(args.out, exist_ok=True)
    # Private copies: a rebuild of the shared trees during the run must not swap the programs.
    bin_dir = os.path.join(vx.build_dir(), "bin")
    os.makedirs(bin_dir, exist_ok=True)
    native = wine = None
    for name, path, hint in (("native", args.native, "cmake --preset linux && cmake --build "
                              "--preset linux"),
                             ("wine", args.exe, "cmake --preset x86_64 && cmake --build "
                              "--preset x86_64")):
        if name not in wanted:
            continue
        if not os.path.exists(path):
            print(f"{path} is missing, left out: {hint}", file=sys.stderr)
            continue
        copy = os.path.join(bin_dir, os.path.basename(path))
        shutil.copy2(path, copy)
        if name == "native":
            native = copy
        else:
            wine = copy
    if not native and not wine:
        print("no magnifier to measure", file=sys.stderr)
        return 2
    facts = machine_facts(native, wine)

    rows, memory_rows = [], []
    with vx.XServer(*SCREEN, window_manager=True) as x:
        picture = os.path.join(vx.build_dir(), "texture.png")
        vx.make_pattern(picture, *PATTERN_SIZE, texture)
        x.show_pattern(picture, *PATTERN_ORIGIN)
        progress("baseline")
        rows.append(run_baseline(x, args.warmup, args.interval))
        xzoom = {}
        if "xzoom" in wanted:
            for case in CASES:
                progress(f"xzoom {case.label()}")
                xzoom[case.name] = run_xzoom(x, case, args, args.out)
        measured = {}  # (program, case name) -> rows
        sessions = []
        if native:
            sessions.append((NATIVE, native, vx.NativeSession(), native_groups))
        if wine:
            sessions.append((WINE, wine, vx.WinePrefix(), orvalen_groups))
        for program, exe, session, groups_of in sessions:
            with session:
                session.start(x)
                if program == WINE:
                    progress("bare Win32 window")
                    rows.append(run_bare_window(x, session, args))
                for case in reversed(CASES):  # case a last: it goes on for the memory marks
                    memory = marks if case is CASES[0] else None
                    progress(f"{program} {case.label()}"
                             + (f", memory until {marks[1]:g} s" if memory else ""))
                    done = run_orvalen(x, session, exe, case, args, args.out, program,
                                       groups_of, memory, idle=case is CASES[-1])
                    rows.extend(r for r in done if not r.case)
                    measured[program, case.name] = [r for r in done if r.case]
                    memory_rows.extend(r for r in done if r.memory)
    for case in CASES:
        for program, *_ in sessions:
            rows.extend(measured[program, case.name])
        rows.extend(xzoom.get(case.name, []))

    shrink = {}
    if args.shrink_tries > 0:
        programs = [(p, e) for p, e, *_ in sessions]
        if "xzoom" in wanted:
            programs.append(("xzoom", None))
        shrink = run_shrink_checks(programs, args.shrink_tries, args.out)

    report = render(facts, rows, args, memory_rows, shrink)
    path = os.path.join(args.out, "magnifier-cpu.md")
    with open(path, "w", encoding="utf-8") as f:
        f.write(report)
    print(report)
    print(f"written to {os.path.relpath(path, REPO)}", file=sys.stderr)
    return 0


def progress(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
