# SPDX-License-Identifier: MIT
"""What the end-to-end tests know of our programs, and how they drive them.

The magnifier and the gallery as a person sees them, Orvalen.exe and Gallery.exe under Wine or
the native orvalen and orvalen-gallery, whichever target the run tests (VX_E2E_TARGET, see
vx_target): where their builds are, their titles, sizes and colours, one way to start the magnifier and use its
right-click menu, range selection overlay and about dialog (`Magnifier`), a gallery session
(`GallerySession`), test patterns, and checks of what a window must show. Tests import this
module next to `vxharness`; the scripted tour (tour.py) uses it too.
"""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vxharness as vx  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

TITLE = "Vexelo"
OVERLAY_TITLE = "SelectRangeForm"
ABOUT_TITLE = "バージョン情報"
MENU_ITEMS = ("範囲指定", "バージョン情報")  # the separator lies between them
DESIGNED_POSITION = (750, 550)
CLIENT_SIZE = (400, 200)
ABOUT_CLIENT_SIZE = (338, 187)
DEFAULT_RANGE = (0, 0, 100, 100)


def outer_rect(xserver, win):
    """The rectangle a program places for the top-level X window `win`: its client area grown
    by the target's frame (Wine's own non-client area, or the window manager's frame)."""
    client = xserver.geometry(win)
    left, top, right, bottom = vx.target().frame(xserver, win)
    return vx.Rect(client.x - left, client.y - top, client.width + left + right,
                   client.height + top + bottom)


OVERLAY_COLOUR = (128, 255, 255)  # the panel's light cyan
BAND_COLOUR = (0, 128, 255)  # the rubber band's pen
BAND_WIDTH = 3
OVERLAY_OPACITY = 128 * 0xFFFFFFFF // 255  # _NET_WM_WINDOW_OPACITY of opacity 128 of 255
BLEND_TOLERANCE = 2  # the compositor's rounding of the blend


def overlay_over(beneath, colour=OVERLAY_COLOUR):
    """What a compositor shows where the overlay (opacity 128 of 255) covers `beneath`."""
    alpha = OVERLAY_OPACITY / 0xFFFFFFFF
    return tuple(round(c * alpha + b * (1 - alpha)) for c, b in zip(colour, beneath))

# Interpolation and rounding of the halftone stretch; block interiors come out exact.
TOLERANCE = 6

LABEL_RECT = (8, 16, 347, 13)  # the instruction label, in client coordinates
INK = 96  # a pixel with every channel below this is text


def orvalen_exe():
    """The target's magnifier: the x86_64 Orvalen.exe or the native orvalen. Missing from a
    build folder named in the environment is an error (the build was asked for); missing from
    the default build tree only skips."""
    return vx.target().program("magnifier")


def stretch_tool():
    """The shipped averaging stretch as a command (tools/stretch), from VX_STRETCH_TOOL or the
    native build tree. Missing from VX_STRETCH_TOOL is an error; missing from the default tree
    only skips."""
    path = os.environ.get("VX_STRETCH_TOOL")
    if path:
        if not os.path.isfile(path):
            raise FileNotFoundError(f"VX_STRETCH_TOOL={path} is missing")
        return path
    path = os.path.join(REPO, "build", "native", "tools", "stretch", "stretch")
    if not os.path.isfile(path):
        raise unittest.SkipTest(f"{path} is not built: cmake --build --preset native")
    return path


def engine_stretch(source, width, height):
    """What the shipped stretch makes of `source` (a Screenshot) over a width x height
    picture, as a Screenshot."""
    with tempfile.TemporaryDirectory() as folder:
        given, made = os.path.join(folder, "in.ppm"), os.path.join(folder, "out.ppm")
        source.save(given)
        subprocess.run([stretch_tool(), given, made, str(width), str(height)], check=True)
        with open(made, "rb") as f:
            return vx.parse_ppm(f.read())


def gallery_exe():
    """The target's control gallery, built with the magnifier."""
    orvalen_exe()  # skips, or fails, the same way
    return vx.target().program("gallery")


# The gallery's title and the client rectangles of its edits, from its form description.
GALLERY_TITLE = "Vexelo Gallery"
INTEGER_EDIT = (200, 12, 200, 21)
REAL_EDIT = (200, 48, 200, 21)
MAIL_EDIT = (200, 84, 200, 21)
READ_ONLY_EDIT = (200, 120, 200, 21)
BORDER_EDIT = (200, 332, 200, 24)
INK = 96  # a channel below this is text, not background


def ink_mask(shot):
    """The dark pixels of a text, as a set of (x, y): independent of the background colour."""
    return {(x, y) for y in range(shot.height) for x in range(shot.width)
            if max(shot.pixel(x, y)) < INK}


class GallerySession(vx.E2ETestCase):
    """One X server with openbox and one session of the target for a class of gallery tests."""

    @classmethod
    def setUpClass(cls):
        cls.exe = gallery_exe()
        cls.start_session(vx.XServer(window_manager=True, out_dir=vx.output_dir(cls.__name__)))


def link_captions():
    """The two link labels' captions, from the about dialog's form description."""
    with open(os.path.join(REPO, "app", "VersionFrm.dfm"), encoding="utf-8") as f:
        text = f.read()
    captions = []
    for name in ("URLLabel", "Label11"):
        body = re.search(rf"object {name}: TLabel\n(.*?)\n  end", text, re.S).group(1)
        captions.append(re.search(r"^\s*Caption = '(.*)'$", body, re.M).group(1))
    return captions


def block_colour(column, row):
    # Neighbours differ by at least 60 in one channel, so any shift of the copy shows.
    return ((40 + 70 * column + 20 * row) % 256, (70 + 60 * row + 15 * column) % 256,
            (160 + 45 * (column + row)) % 256)


def block_pattern(path, width, height, block, start=(0, 0), outside=(255, 255, 255)):
    """An image of `block`-pixel squares of distinct colours whose grid starts at `start`;
    pixels before the start are `outside`. Returns its pixels (a Screenshot)."""

    def colour(x, y):
        if x < start[0] or y < start[1]:
            return outside
        return block_colour((x - start[0]) // block, (y - start[1]) // block)

    return vx.make_pattern(path, width, height, colour)


def source_rect(range_rect, overlay_origin=(0, 0)):
    """The screen rectangle (x, y, w, h) a range copies: shrunk by 2 pixels on every side and
    moved by the overlay's client origin (X root coordinates)."""
    left, top, right, bottom = range_rect
    return vx.Rect(overlay_origin[0] + left + 2, overlay_origin[1] + top + 2,
                   right - left - 4, bottom - top - 4)


def part_of(shown, rect):
    """The pixels of a shown image (a vx.ShownImage) under a screen rectangle; the rectangle
    must lie inside the image, so that nothing else on the screen can leak into it."""
    x, y, w, h = rect
    inside = (shown.x <= x and shown.y <= y and x + w <= shown.x + shown.pixels.width
              and y + h <= shown.y + shown.pixels.height)
    if not inside:
        raise ValueError(f"{tuple(rect)} is not inside the shown image at {tuple(shown.rect)}")
    return shown.pixels.crop(x - shown.x, y - shown.y, w, h)


def ink_count(shot):
    return sum(1 for y in range(shot.height) for x in range(shot.width)
               if max(shot.pixel(x, y)) < INK)


def idle_view_fault(shot):
    """What is wrong with a screenshot of the client area that must show only the instruction
    label on the form's button-face colour (a light grey); None when nothing is."""
    background = shot.pixel(shot.width - 1, shot.height - 1)
    if min(background) < 200 or max(background) - min(background) > 8:
        return f"the background {background} is not the light grey of the form"
    lx, ly, lw, lh = LABEL_RECT
    stray = [(x, y) for y in range(shot.height) for x in range(shot.width)
             if not (lx <= x < lx + lw and ly <= y < ly + lh) and shot.pixel(x, y) != background]
    if stray:
        return f"{len(stray)} pixels outside the label differ from the background: {stray[:3]}"
    ink = ink_count(shot.crop(*LABEL_RECT))
    if not 400 < ink < lw * lh // 2:
        return f"{ink} dark pixels where the label is: not a line of text"
    return None


FOCUS_INSET = 4  # a push button's focus rectangle lies this far inside its edge


def focus_rect_fault(shot, reference, inset=FOCUS_INSET):
    """What keeps a button's screenshot from showing the dotted focus rectangle `inset` pixels
    inside its edge; None when it shows. `reference` gives the colour each pixel has without
    the rectangle: a screenshot of the same button unfocused, or one colour (the face). The
    dots are every other pixel of the outline, so about half of each side differs from the
    reference, never two neighbours."""

    def changed(x, y):
        want = reference if isinstance(reference, tuple) else reference.pixel(x, y)
        return max(abs(a - b) for a, b in zip(shot.pixel(x, y), want)) > 40

    left, top = inset, inset
    right, bottom = shot.width - 1 - inset, shot.height - 1 - inset
    sides = {
        "top": [(x, top) for x in range(left, right + 1)],
        "bottom": [(x, bottom) for x in range(left, right + 1)],
        "left": [(left, y) for y in range(top, bottom + 1)],
        "right": [(right, y) for y in range(top, bottom + 1)],
    }
    for side, points in sides.items():
        marks = [changed(x, y) for x, y in points]
        if not 0.35 <= sum(marks) / len(marks) <= 0.65:
            return f"{sum(marks)} of the {len(marks)} pixels of the {side} side are dotted"
        if any(a and b for a, b in zip(marks, marks[1:])):
            return f"two neighbouring pixels of the {side} side are marked: not dotted"
    return None


def wait_focus_rect(xserver, rect, reference, timeout=5):
    """Waits until the button at `rect` (X root coordinates) shows the dotted focus rectangle
    over `reference`; fails with what it shows instead."""
    fault = None

    def shown():
        nonlocal fault
        fault = focus_rect_fault(xserver.screenshot(rect), reference)
        return fault is None

    try:
        vx.wait_until(shown, timeout, what="the focus rectangle")
    except TimeoutError:
        raise AssertionError(f"no focus rectangle on the button: {fault}") from None


POINTER_ROOT = 1  # the X focus follows the pointer: how Wine leaves it with no window manager


def has_keyboard(xserver, win):
    """Whether typed keys reach win: it holds the X focus, or the focus follows the pointer
    and the pointer is over it (Wine then routes the keys to its own focus window)."""
    out = xserver.xdotool("getwindowfocus", "-f", check=False).stdout.split()
    focus = int(out[0]) if out else None
    if focus == POINTER_ROOT:
        x, y, w, h = xserver.geometry(win)
        px, py = xserver.pointer()
        return x <= px < x + w and y <= py < y + h
    return focus == win


class Magnifier:
    """One running magnifier: its main window and what a person does with it. Coordinates are
    X root coordinates (Windows screen coordinates plus `xserver.primary_origin`). `session` is
    the target's (a Wine prefix started on xserver, or a native session)."""

    def __init__(self, session, xserver, env=None, log_dir=None):
        self.x = xserver
        self.app = session.launch(orvalen_exe(), env=env, log_dir=log_dir)
        try:
            self.win = self.app.wait_window(TITLE)
        except BaseException:
            self.app.stop()
            raise

    def stop(self):
        self.app.stop()

    def client(self):
        return self.x.geometry(self.win)

    def outer(self):
        """The window's outer rectangle, frame included (see outer_rect)."""
        return outer_rect(self.x, self.win)

    def visible(self):
        return self.x.viewable(self.win)

    def wait_visible(self, visible=True):
        vx.wait_until(lambda: self.visible() == visible,
                      what=f"the magnifier window to be {'shown' if visible else 'hidden'}")

    def open_menu(self):
        """Right-clicks the middle of the window; returns the popup menu's X window."""
        client = self.client()
        at = (client.x + client.width // 2, client.y + client.height // 2)
        self.x.right_click(*at)
        return self.app.wait_popup(near=at)

    def choose(self, item):
        """Chooses MENU_ITEMS[item] by keyboard: nothing is selected when the menu opens, so
        Down lands on the first item and Up wraps round to the last."""
        menu = self.open_menu()
        self.x.key("Down" if item == 0 else "Up", "Return")
        vx.wait_until(lambda: not self.x.viewable(menu), what="the menu to close")

    def wait_focus(self, win):
        """Waits until win has the keyboard, so typed keys cannot land elsewhere."""
        vx.wait_until(lambda: has_keyboard(self.x, win), what=f"window {win:#x} to get the keys")

    def open_overlay(self):
        """Opens range selection; returns the overlay's X window once it is painted and has
        the keyboard."""
        # Under a compositor the overlay is seen blended over what lies beneath it.
        beneath = self.x.screenshot() if self.x.compositor else None
        self.choose(0)
        overlay = self.app.wait_window(OVERLAY_TITLE)
        r = self.x.geometry(overlay)
        middle = (r.x + r.width // 2, r.y + r.height // 2)
        if beneath is None:
            self.x.wait_region((*middle, 1, 1), OVERLAY_COLOUR)
        else:
            self.x.wait_region((*middle, 1, 1), overlay_over(beneath.pixel(*middle)),
                               BLEND_TOLERANCE)
        self.wait_focus(overlay)
        return overlay

    def wait_closed(self, win, what="the window"):
        vx.wait_until(lambda: not self.x.viewable(win), what=f"{what} to close")

    def select(self, x1, y1, x2, y2, steps=8, before_release=None):
        """Range selection by a drag from (x1, y1) to (x2, y2); returns the range it makes,
        in the overlay's client coordinates. before_release() runs with the button held."""
        overlay = self.open_overlay()
        origin = self.x.geometry(overlay)[:2]
        self.x.drag(x1, y1, x2, y2, steps, before_release=before_release)
        self.wait_closed(overlay, "the overlay")
        return (min(x1, x2) - origin[0], min(y1, y2) - origin[1], max(x1, x2) - origin[0],
                max(y1, y2) - origin[1])

    def cancel_selection(self):
        overlay = self.open_overlay()
        self.x.key("Escape")
        self.wait_closed(overlay, "the overlay")

    def open_about(self):
        """Opens the about dialog; returns its X window once it has the keyboard."""
        self.choose(1)
        about = self.app.wait_window(ABOUT_TITLE)
        self.wait_focus(about)
        return about

    def settled_idle_view(self):
        """The client area once the instruction label is painted and three timer intervals
        have passed: had a copy been made, it would show by then."""
        client = self.client()
        lx, ly, lw, lh = LABEL_RECT
        label = (client.x + lx, client.y + ly, lw, lh)
        vx.wait_until(lambda: ink_count(self.x.screenshot(label)) > 400,
                      what="the instruction label's text")
        time.sleep(0.3)
        return self.x.screenshot(client)

    def wait_magnified(self, source, tolerance=TOLERANCE, timeout=vx.DEFAULT_TIMEOUT):
        """Waits until the client area shows `source` (a Screenshot) stretched over all of it."""
        client = self.client()
        return self.x.wait_region(client,
                                  vx.enlargement_bounds(source, client.width, client.height),
                                  tolerance, timeout)

    def close(self, timeout=vx.DEFAULT_TIMEOUT):
        """Closes the window as a window manager does; returns the exit code."""
        self.app.close(self.win)
        return self.app.wait_exit(timeout)
