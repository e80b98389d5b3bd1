# SPDX-License-Identifier: MIT
"""The magnifier when the screen shrinks under it (a person lowers the resolution in the display
settings): a window that no monitor shows any more comes back, whole, onto the screen, and it
goes on magnifying the range the user chose; a range the small screen does not show reads as
black, and once the screen grows back it is magnified again.

Run from the repository root: python3 -m unittest -v tests/e2e/test_screen_change.py

Wine 8.0 tells Windows programs nothing when the X screen changes behind its back (xrandr, a
monitor unplugged): the monitors change, but no window message of any kind arrives. A mode
change asked through Wine, as the display settings of Windows ask for one
(fixtures/display_mode.c), does send WM_DISPLAYCHANGE. Both ways are tested; the native build
has only the first (VX_E2E_TARGET=native).
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vx_apps as apps  # noqa: E402
import vxharness as vx  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DISPLAY_MODE_SOURCE = os.path.join(HERE, "fixtures", "display_mode.c")
LARGE = (2400, 1400)
SMALL = (1280, 800)
COVER = (250, 20, 200)


def display_mode_exe():
    """fixtures/display_mode.c built with mingw into the build tree."""
    return vx.mingw_fixture(DISPLAY_MODE_SOURCE)


class ScreenShrinks(vx.E2ETestCase):
    @classmethod
    def setUpClass(cls):
        apps.orvalen_exe()  # fails (or skips) before anything is started
        cls.session = vx.target().session().ensure()
        # No window manager: openbox would itself pull a window back until its title bar shows
        # (measured), and then the window is not lost.
        cls.xserver = vx.XServer(*LARGE, out_dir=vx.output_dir(cls.__name__))
        cls.addClassCleanup(cls.xserver.stop)
        cls.xserver.start()
        cls.xserver.add_mode(*SMALL)
        cls.session.start(cls.xserver)
        cls.addClassCleanup(cls.session.stop)
        path = os.path.join(vx.output_dir(cls.__name__), "default-range.png")
        apps.block_pattern(path, 100, 100, 24, start=(2, 2))
        cls.pattern = cls.xserver.show_pattern(path, 0, 0)

    def set_resolution(self, width, height):
        """Changes the mode through Wine, as the display settings of Windows do."""
        done = subprocess.run([vx.WINE64, display_mode_exe(), str(width), str(height)],
                              env=self.session.env(), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
        vx.wait_until(lambda: [m[2:4] for m in self.xserver.monitors()] == [(width, height)],
                      what=f"the screen to become {width}x{height}")

    def set_resolution_by_x(self, width, height):
        """Resizes the X screen behind Wine's back, as xrandr or an unplugged monitor does."""
        subprocess.run(["xrandr", "-s", f"{width}x{height}"], env=self.xserver.env(), check=True,
                       timeout=60)
        vx.wait_until(lambda: [m[2:4] for m in self.xserver.monitors()] == [(width, height)],
                      what=f"the screen to become {width}x{height}")

    def start_large(self):
        """A magnifier on the large screen, moved where only the large screen shows it."""
        if [m[2:4] for m in self.xserver.monitors()] != [LARGE]:
            self.set_resolution_by_x(*LARGE)
        magnifier = apps.Magnifier(self.session, self.xserver, log_dir=self.out_dir())
        self.addCleanup(magnifier.stop)
        self.xserver.xdotool("windowmove", magnifier.win, 1900, 1100)
        def off_the_small_screen():
            c = magnifier.client()
            return c.x >= SMALL[0] and c.y >= SMALL[1]

        vx.wait_until(off_the_small_screen, what="the window to move")
        return magnifier

    def wait_on_small_screen(self, magnifier):
        def on_screen():
            c = magnifier.client()
            return (c.x >= 0 and c.y >= 0 and c.x + c.width <= SMALL[0]
                    and c.y + c.height <= SMALL[1])

        vx.wait_until(on_screen, what="the window to come back onto the screen")
        self.assertEqual(tuple(magnifier.client()[2:]), apps.CLIENT_SIZE)

    def test_window_left_off_the_screen_comes_back_and_keeps_magnifying(self):
        vx.target().require("a mode change asked through Wine")
        magnifier = self.start_large()
        magnifier.cancel_selection()
        source = apps.part_of(self.pattern, apps.source_rect(apps.DEFAULT_RANGE))
        magnifier.wait_magnified(source)
        self.set_resolution(*SMALL)
        self.wait_on_small_screen(magnifier)
        magnifier.wait_magnified(source)  # the same range as before
        self.assertEqual(magnifier.close(), 0)

    def test_window_comes_back_when_the_x_screen_shrinks_behind_wines_back(self):
        # Magnifying (the process copies every 100 ms) and idle (it sleeps in its message loop
        # and nothing wakes it: the pointer stays away from it).
        for magnifying in (True, False):
            with self.subTest(magnifying=magnifying):
                magnifier = self.start_large()
                try:
                    if magnifying:
                        magnifier.cancel_selection()
                        source = apps.part_of(self.pattern,
                                              apps.source_rect(apps.DEFAULT_RANGE))
                        magnifier.wait_magnified(source)
                    self.xserver.move(SMALL[0] // 2, SMALL[1] - 10)
                    self.set_resolution_by_x(*SMALL)
                    self.wait_on_small_screen(magnifier)
                    if magnifying:
                        magnifier.wait_magnified(source)  # the same range as before
                    self.assertEqual(magnifier.close(), 0)
                finally:
                    magnifier.stop()

    def test_copies_again_once_the_x_screen_grows_back(self):
        # A range only the large screen shows. While the screen is small the range's picture
        # changes; once the screen is large again the window must show it as it is now, and
        # go on following it.
        path = os.path.join(self.out_dir(), "far-range.png")
        apps.block_pattern(path, 200, 120, 16, start=(3, 3))
        far = self.xserver.show_pattern(path, 1500, 900)
        self.addCleanup(far.close)
        magnifier = self.start_large()
        chosen = magnifier.select(1520, 920, 1650, 990)
        source_rect = apps.source_rect(chosen)
        source = apps.part_of(far, source_rect)
        magnifier.wait_magnified(source)
        self.xserver.move(SMALL[0] // 2, SMALL[1] - 10)
        self.set_resolution_by_x(*SMALL)
        self.wait_on_small_screen(magnifier)
        # No screen shows the range now: it reads as black, as anything off the screen does.
        self.xserver.wait_region(magnifier.client(), (0, 0, 0))
        cover = vx.Patch(self.xserver.display, *source_rect, COVER)
        self.addCleanup(cover.close)
        self.set_resolution_by_x(*LARGE)
        self.xserver.wait_region(magnifier.client(), COVER)
        cover.close()
        magnifier.wait_magnified(source)
        self.assertEqual(magnifier.close(), 0)


if __name__ == "__main__":
    unittest.main()
