#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes docs/screenshot.png, the picture in the README: the magnifier showing a magnified line
of text while a second range selection is under way, its overlay translucent over the desktop
as a compositing window manager shows it (xcompmgr). Needs the x86_64 build and the packages
of `bash scripts/install-deps.sh test`.

    python3 docs/make-screenshot.py [docs/screenshot.png]
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
import tour  # noqa: E402
import vx_process  # noqa: E402
import vxharness as vx  # noqa: E402

TEXT = ("Vexelo\n"
        "A small magnifier that stays on top.\n"
        "Right-click, choose the range, drag:\n"
        "the window shows it, ten times a second.")
TEXT_AT = (40, 40)
TEXT_SIZE = (640, 230)
CROP = (20, 20, 1150, 770)  # the text, the overlay's band and the magnifier window


def text_image(path):
    # No antialiasing: the image viewer shows two colours exactly, so the harness can wait for it.
    subprocess.run([vx.CONVERT, "-size", f"{TEXT_SIZE[0]}x{TEXT_SIZE[1]}", "xc:white", "+antialias",
                    "-font", "Liberation-Sans", "-pointsize", "28", "-fill", "#202020",
                    "-annotate", "+24+50", TEXT, path], check=True)


def select_translucent(magnifier, xserver, band, before_release):
    """tour.Magnifier.select for a composited desktop: the overlay's colour is blended with
    what lies under it, so wait for its window and the keyboard rather than its opaque colour."""
    magnifier.choose(0)
    overlay = magnifier.app.wait_window(tour.OVERLAY_TITLE)
    r = xserver.geometry(overlay)
    middle = (r.x + r.width // 2, r.y + r.height // 2, 1, 1)

    def tinted():  # light cyan over anything adds green and blue, not red
        red, green, blue = xserver.screenshot(middle).pixel(0, 0)
        return green > red + 30 and blue > red + 30

    vx.wait_until(tinted, what="the overlay's tint over the desktop")
    magnifier.wait_focus(overlay)
    xserver.drag(*band, 8, before_release=before_release)
    magnifier.wait_closed(overlay, "the overlay")


def main(argv):
    out = os.path.abspath(argv[0] if argv else os.path.join(HERE, "screenshot.png"))
    work = vx.output_dir("screenshot")
    with vx.XServer(window_manager=True) as xserver, vx.WinePrefix() as prefix:
        compositor = vx_process.spawn(["xcompmgr"], env=xserver.env())
        try:
            prefix.start(xserver)
            picture = os.path.join(work, "text.png")
            text_image(picture)
            xserver.show_pattern(picture, *TEXT_AT)
            magnifier = tour.Magnifier(prefix, xserver, log_dir=work)
            try:
                # The title and the start of the first lines, magnified.
                select_translucent(magnifier, xserver, (60, 62, 300, 182), None)
                time.sleep(1.0)  # a few copies, for a settled picture

                def shoot():
                    time.sleep(0.5)  # the band follows the pointer
                    x, y, w, h = CROP
                    shot = os.path.join(work, "full.png")
                    xserver.screenshot().save(shot)
                    subprocess.run([vx.CONVERT, shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                                    "-resize", "80%", "-colors", "128", "-strip",
                                    f"png8:{out}"], check=True)

                # A new selection under way over the last line, the overlay on the desktop.
                select_translucent(magnifier, xserver, (200, 150, 560, 230), shoot)
                magnifier.close()
            finally:
                magnifier.stop()
        finally:
            vx_process.stop_group(compositor)
    print(f"screenshot: {out} ({os.path.getsize(out)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
