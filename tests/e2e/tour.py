# SPDX-License-Identifier: MIT
"""The magnifier driven as a person would use it, on the end-to-end harness: Orvalen.exe under
Wine or the native orvalen, whichever target the run tests (VX_E2E_TARGET, see vx_target).

It makes a short guided tour on an X server of its own and saves screenshots, or (--here) just
runs the magnifier on the current display. What it knows of the magnifier comes from vx_apps.py,
as the end-to-end tests' does:

    python3 tests/e2e/tour.py [--native | --wine] [--out build/tour.png] [--here]
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vx_apps as apps  # noqa: E402
import vxharness as vx  # noqa: E402


def tour(out_path):
    """Start, show a pattern, select part of it, wait for the magnified copy, open and close the
    about dialog, close the magnifier; screenshots along the way. Returns the exit code."""
    os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
    stem = os.path.splitext(out_path)[0]

    def step(text):
        print(f"[tour] {text}", flush=True)

    target = vx.target()
    exe = apps.orvalen_exe()
    with vx.XServer(window_manager=True) as xserver, target.session() as session:
        step(f"X server {xserver.display}, {exe}"
             + (f", Wine prefix {session.path}" if target.wine else ""))
        session.start(xserver)
        pattern = stem + "-pattern.png"
        apps.block_pattern(pattern, 320, 240, 40)
        shown = xserver.show_pattern(pattern, 60, 80)
        magnifier = apps.Magnifier(session, xserver, log_dir=vx.output_dir("tour"))

        def screenshot(suffix, settle=0.0):
            time.sleep(settle)  # for a person watching, and for the band to follow the pointer
            path = stem + suffix + ".png"
            xserver.screenshot().save(path)
            step(f"screenshot {path}")

        try:
            step("the magnifier is up; right click, 範囲指定, drag over the pattern")
            chosen = magnifier.select(130, 150, 290, 230,
                                      before_release=lambda: screenshot("-select", 0.3))
            magnifier.wait_magnified(apps.part_of(shown, apps.source_rect(chosen)))
            step(f"range {chosen} magnified")
            screenshot("")
            magnifier.open_about()
            screenshot("-about", 1.0)
            xserver.key("Escape")
            magnifier.wait_visible()
            step("about dialog closed; closing the magnifier")
            code = magnifier.close()
            step(f"exit code {code}")
            return code
        finally:
            magnifier.stop()


def run_here():
    """Runs the magnifier on the current $DISPLAY until it exits; returns its exit code."""
    exe = apps.orvalen_exe()
    if vx.target().native:
        return subprocess.call([exe])
    prefix = vx.WinePrefix().ensure()  # created once, with the Japanese font mapping
    env = prefix.env(extra={"DISPLAY": os.environ["DISPLAY"]})
    return subprocess.call([vx.WINE64, exe], env=env, cwd=os.path.dirname(exe))


def main(argv):
    parser = argparse.ArgumentParser(description="A scripted tour of the magnifier.")
    parser.add_argument("--out", default=os.path.join(apps.REPO, "build", "tour.png"),
                        help="where the screenshot goes (default: build/tour.png)")
    parser.add_argument("--here", action="store_true",
                        help="no tour: run the magnifier on $DISPLAY until it is closed")
    which = parser.add_mutually_exclusive_group()
    which.add_argument("--native", dest="target", action="store_const", const="native",
                       help="the native Linux build (VX_LINUX_BUILD_DIR or build/linux)")
    which.add_argument("--wine", dest="target", action="store_const", const="wine",
                       help="the x86_64 Windows build under Wine (VX_WINDOWS_BUILD_DIR or "
                       "build/x86_64)")
    args = parser.parse_args(argv)
    if args.target:
        os.environ[vx.TARGET_VARIABLE] = args.target
    if args.here:
        return run_here()
    code = tour(args.out)
    print(f"screenshot: {os.path.abspath(args.out)}")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
