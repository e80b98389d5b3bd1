# SPDX-License-Identifier: MIT
"""The magnified picture is the shipped averaging stretch of what the screen shows, within one
step per channel, enlarging and shrinking; shrinking averages.

Run from the repository root: python3 -m unittest -v tests/e2e/test_magnifier_pixels.py
It needs the x86_64 Orvalen.exe (see test_magnifier.py) and the native tools/stretch command
(VX_STRETCH_TOOL, or build/native/tools/stretch/stretch).
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vx_apps as apps  # noqa: E402
import vxharness as vx  # noqa: E402

TOLERANCE = 1  # rounding of another instruction set of the same engine


def texture(x, y):
    # Fine detail everywhere and no two neighbours alike, so any shift or blur shows.
    return (((x * 7) ^ (y * 5)) & 255, ((x * y) >> 2) & 255, ((x + 3 * y) * 11) & 255)


class MagnifiedPixels(vx.E2ETestCase):
    """One X server with openbox and one session; each test starts its own magnifier."""

    @classmethod
    def setUpClass(cls):
        apps.orvalen_exe()
        apps.stretch_tool()
        cls.start_session(vx.XServer(window_manager=True, out_dir=vx.output_dir(cls.__name__)))

    def show(self, name, width, height, colour, at):
        path = os.path.join(self.out_dir(), name)
        vx.make_pattern(path, width, height, colour)
        shown = self.xserver.show_pattern(path, *at)
        self.addCleanup(shown.close)
        return shown

    def magnify(self, shown, drag):
        """Starts the magnifier and selects the drag's range; returns it and the source's
        pixels as the screen shows them."""
        magnifier = apps.Magnifier(self.session, self.xserver, log_dir=self.out_dir())
        self.addCleanup(magnifier.stop)
        chosen = magnifier.select(*drag)
        return magnifier, apps.part_of(shown, apps.source_rect(chosen))

    def test_enlarging_shows_the_engine_output_of_the_source(self):
        shown = self.show("texture.png", 300, 200, texture, (40, 40))
        # A 159 x 75 source over the 400 x 200 client: factors 2.52 and 2.67, no whole one.
        magnifier, source = self.magnify(shown, (60, 60, 223, 139))
        self.assertEqual((source.width, source.height), (159, 75))
        client = magnifier.client()
        expected = apps.engine_stretch(source, client.width, client.height)
        self.xserver.wait_region(client, expected, TOLERANCE)

    def test_shrinking_averages_one_pixel_stripes_to_an_even_grey(self):
        def stripes(x, y):
            return (255, 255, 255) if x % 2 == 0 else (0, 0, 0)

        shown = self.show("stripes.png", 840, 430, stripes, (20, 20))
        # An 800 x 400 source starting on a white column, halved into the 400 x 200 client:
        # each window pixel covers one white and one black column.
        magnifier, source = self.magnify(shown, (30, 30, 834, 434))
        self.assertEqual((source.width, source.height), (800, 400))
        self.assertEqual(source.pixel(0, 0), (255, 255, 255))
        client = magnifier.client()
        self.assertEqual(tuple(client[2:]), apps.CLIENT_SIZE)
        expected = apps.engine_stretch(source, client.width, client.height)
        self.xserver.wait_region(client, expected, TOLERANCE)
        grey = vx.compare_region(self.xserver.screenshot(client), (0, 0, *client[2:]),
                                 (128, 128, 128), tolerance=1)
        self.assertTrue(grey.ok, f"not an even grey: {grey}")


if __name__ == "__main__":
    unittest.main()
