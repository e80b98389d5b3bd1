# SPDX-License-Identifier: MIT
"""The gallery's bordered edit, as a person sees it: its frame, where its text stands
at rest and while it is edited, and that a click in its margin loses no typing.

Run from the repository root: python3 -m unittest -v tests/e2e/test_gallery_bordered_edit.py
It runs Gallery.exe beside Orvalen.exe in build/x86_64/app, or under VX_WINDOWS_BUILD_DIR; with
VX_E2E_TARGET=native the native orvalen-gallery (build/linux, or VX_LINUX_BUILD_DIR).
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vx_apps as apps  # noqa: E402
import vxharness as vx  # noqa: E402
from test_gallery_buttons import system_colours  # noqa: E402

from vx_apps import BORDER_EDIT, INTEGER_EDIT, MAIL_EDIT  # noqa: E402
from vx_apps import GALLERY_TITLE as TITLE  # noqa: E402
from vx_apps import ink_mask as ink  # noqa: E402

ANY = ((0, 0, 0), (255, 255, 255))
DESCENDERS = "gjpqy_"  # the mail edit's filter lets all of them through


def box(pixels):
    xs = [x for x, _ in pixels]
    ys = [y for _, y in pixels]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def normalised(pixels):
    left, top, _, _ = box(pixels)
    return {(x - left, y - top) for x, y in pixels}


class GalleryBorderedEdit(apps.GallerySession):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.shadow = system_colours(cls.session, cls.xserver)["ButtonShadow"]

    def setUp(self):
        self.app = self.session.launch(self.exe, log_dir=self.out_dir())
        self.addCleanup(self.app.stop)
        self.win = self.app.wait_window(name=TITLE)
        self.client = self.app.geometry(self.win)

    def tearDown(self):
        self.app.close(self.win)
        self.assertEqual(self.app.wait_exit(), 0)

    def rect(self, control):
        x, y, w, h = control
        return vx.Rect(self.client.x + x, self.client.y + y, w, h)

    def inside(self, control):
        """The control's area inside a one-pixel frame."""
        r = self.rect(control)
        return vx.Rect(r.x + 1, r.y + 1, r.width - 2, r.height - 2)

    def click(self, control, x, y):
        r = self.rect(control)
        self.xserver.click(r.x + x, r.y + y)

    def steady_ink(self, control, what, more_than=20):
        """The text's dark pixels once two looks in a row agree (a repaint may be on its way)."""
        last = None

        def steady():
            nonlocal last
            now = ink(self.xserver.screenshot(self.inside(control)))
            same = now == last and len(now) > more_than
            last = now
            return same
        vx.wait_until(steady, what=what)
        return last

    def expect_frame(self, state):
        _x, _y, w, h = BORDER_EDIT

        def look(x, y):
            return self.shadow if x in (0, w - 1) or y in (0, h - 1) else ANY
        try:
            self.xserver.wait_region(self.rect(BORDER_EDIT), look, timeout=5)
        except AssertionError as e:
            self.fail(f"{state}: the frame is not the shadow colour all round: {e}")

    def test_text_stands_still_and_whole_and_the_frame_is_complete(self):
        self.expect_frame("at rest")
        # The same text in a validated edit, left so that no caret shows: its glyphs, whole.
        self.click(MAIL_EDIT, 100, 10)
        self.xserver.xdotool("type", "--delay", "40", DESCENDERS)
        self.click(INTEGER_EDIT, 100, 10)
        reference = normalised(self.steady_ink(MAIL_EDIT, "the text in the mail edit"))

        self.click(BORDER_EDIT, 100, 12)
        self.xserver.key("Home", "shift+End")
        # A trailing space keeps the caret at the end clear of the last glyph.
        self.xserver.xdotool("type", "--delay", "40", DESCENDERS + " ")
        self.click(INTEGER_EDIT, 100, 10)
        rest = self.steady_ink(BORDER_EDIT, "the bordered edit's text at rest")
        self.assertEqual(normalised(rest), reference, "the text at rest is not whole")
        self.expect_frame("at rest, after editing")

        self.click(BORDER_EDIT, 100, 12)
        self.xserver.key("End")
        left, top, right, bottom = box(rest)
        seen = None

        def same_place():
            nonlocal seen
            seen = ink(self.xserver.screenshot(self.inside(BORDER_EDIT)))
            return {(x, y) for x, y in seen if left <= x < right and top <= y < bottom} == rest
        try:
            vx.wait_until(same_place, 5, what="the text where it stood at rest")
        except TimeoutError:
            self.fail(f"at rest the text's box is {box(rest)}, while editing "
                      f"{box(seen) if seen else None}")
        self.expect_frame("while editing")

    def test_a_click_in_the_margin_while_editing_loses_no_typing(self):
        _x, _y, w, h = BORDER_EDIT
        before = self.steady_ink(BORDER_EDIT, "the stored text at rest")
        # (where in the control the second click lands)
        for name, x, y in [("left margin", 1, h // 2), ("right margin", w - 2, h // 2),
                           ("top margin", w // 2, 1), ("bottom margin", w // 2, h - 2)]:
            with self.subTest(margin=name):
                self.click(BORDER_EDIT, w // 2, h // 2)
                self.xserver.key("End")
                self.click(BORDER_EDIT, x, y)
                self.xserver.xdotool("type", "--delay", "40", "Z")
                self.click(INTEGER_EDIT, 100, 10)
                after = self.steady_ink(BORDER_EDIT, "the text at rest again")
                self.assertTrue(before <= after, "the text at rest changed where it stood")
                self.assertGreater(box(after)[2], box(before)[2] + 3,
                                   "no Z after the text: the typing was lost")
                before = after


if __name__ == "__main__":
    unittest.main()
