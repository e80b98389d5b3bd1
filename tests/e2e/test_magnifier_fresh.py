# SPDX-License-Identifier: MIT
"""The magnifier never leaves a stale picture: with a still source it may skip copies that
would change nothing, but after the window was covered and uncovered, hidden and shown,
resized or given another range, and after one source pixel changed, the next copy shows the
right picture.

Run from the repository root: python3 -m unittest -v tests/e2e/test_magnifier_fresh.py
It needs the x86_64 Orvalen.exe (see test_magnifier.py) and the native tools/stretch command
(VX_STRETCH_TOOL, or build/native/tools/stretch/stretch).
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vx_apps as apps  # noqa: E402
import vxharness as vx  # noqa: E402

TOLERANCE = 1
COVER = (255, 0, 255)


def texture(x, y):
    return (((x * 3) ^ (y * 7)) & 255, ((x + y) * 5) & 255, ((x * y) >> 3) & 255)


class FreshPicture(vx.E2ETestCase):
    """One X server with openbox, one session and one magnifier for the whole story: the
    steps build on each other, as a person's session does."""

    @classmethod
    def setUpClass(cls):
        apps.orvalen_exe()
        apps.stretch_tool()
        cls.start_session(vx.XServer(window_manager=True, out_dir=vx.output_dir(cls.__name__)))

    def setUp(self):
        path = os.path.join(self.out_dir(), "texture.png")
        vx.make_pattern(path, 400, 300, texture)
        self.shown = self.xserver.show_pattern(path, 30, 30)
        self.addCleanup(self.shown.close)
        self.magnifier = apps.Magnifier(self.session, self.xserver, log_dir=self.out_dir())
        self.addCleanup(self.magnifier.stop)

    def patch(self, *args):
        patch = vx.Patch(self.xserver.display, *args)
        self.addCleanup(patch.close)
        return patch

    def expect(self, source):
        """Waits until the client area shows the engine's stretch of `source`."""
        client = self.magnifier.client()
        self.xserver.wait_region(client, apps.engine_stretch(source, client.width,
                                                             client.height), TOLERANCE)

    def test_each_change_shows_at_the_next_copy(self):
        x = self.xserver
        chosen = self.magnifier.select(50, 50, 181, 124)  # a 127 x 70 source
        source_rect = apps.source_rect(chosen)
        source = apps.part_of(self.shown, source_rect)
        self.expect(source)

        with self.subTest("covered by another window, then uncovered"):
            client = self.magnifier.client()
            cover = self.patch(client.x - 10, client.y - 10, client.width + 20,
                               client.height + 20, COVER)
            x.wait_region(client, COVER)
            cover.close()
            self.expect(source)

        with self.subTest("hidden behind the about dialog, then shown"):
            self.magnifier.open_about()
            x.key("Escape")
            self.magnifier.wait_visible()
            self.expect(source)

        for size in ((300, 160), (430, 230)):
            with self.subTest("resized", size=size):
                x.xdotool("windowsize", self.magnifier.win, *size)
                vx.wait_until(lambda: tuple(self.magnifier.client()[2:]) == size,
                              what=f"the client area to become {size}")
                self.expect(source)

        with self.subTest("one source pixel changes, and changes back"):
            sx, sy = source_rect.x + 61, source_rect.y + 33
            spot = self.patch(sx, sy, 1, 1, (255, 255, 255))
            changed = vx.Screenshot(source.width, source.height, bytearray(source.data))
            i = ((sy - source_rect.y) * source.width + sx - source_rect.x) * 3
            changed.data[i:i + 3] = bytes((255, 255, 255))
            self.expect(changed)
            spot.recolour((0, 0, 0))
            changed.data[i:i + 3] = bytes((0, 0, 0))
            self.expect(changed)
            spot.close()
            self.expect(source)

        with self.subTest("another range"):
            chosen = self.magnifier.select(200, 150, 331, 224)  # the same size elsewhere
            source = apps.part_of(self.shown, apps.source_rect(chosen))
            self.expect(source)


if __name__ == "__main__":
    unittest.main()
