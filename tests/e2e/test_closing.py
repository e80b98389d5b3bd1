# SPDX-License-Identifier: MIT
"""Closing the magnifier while one of its modal loops runs: the right-click menu, the about
dialog or the range selection overlay. Whatever is open, a close request ends the
program promptly with exit code 0, as a close of the idle window does.

Run from the repository root: python3 -m unittest -v tests/e2e/test_closing.py
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vx_apps as apps  # noqa: E402
import vxharness as vx  # noqa: E402

# A close takes 0.1 s of the program's own wait plus Wine's teardown (0.02 s with openbox);
# this leaves room for a busy machine while staying far below "still running".
EXIT_TIMEOUT = 10


class ClosingWhileModal(vx.E2ETestCase):
    """One X server with openbox and one session; every case starts its own magnifier."""

    @classmethod
    def setUpClass(cls):
        apps.orvalen_exe()  # fails (or skips) before anything is started
        cls.start_session(vx.XServer(window_manager=True, out_dir=vx.output_dir(cls.__name__)))
        # The default range copies (2, 2)-(98, 98) of this pattern once a selection is cancelled.
        path = os.path.join(vx.output_dir(cls.__name__), "default-range.png")
        apps.block_pattern(path, 100, 100, 24, start=(2, 2))
        cls.pattern = cls.xserver.show_pattern(path, 0, 0)

    def magnifying(self):
        """A fresh magnifier that copies the default range (its first selection cancelled)."""
        magnifier = apps.Magnifier(self.session, self.xserver, log_dir=self.out_dir())
        self.addCleanup(magnifier.stop)
        magnifier.cancel_selection()
        magnifier.wait_magnified(apps.part_of(self.pattern, apps.source_rect(apps.DEFAULT_RANGE)))
        return magnifier

    def close_every_window(self):
        """What a script does with `taskkill /im Orvalen.exe`: Wine's taskkill posts WM_CLOSE to
        every top-level window of the process, hidden and disabled ones included."""
        subprocess.run([vx.WINE64, "taskkill", "/im", "Orvalen.exe"], env=self.session.env(),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=True)

    def test_close_request_while_the_menu_is_open_ends_the_program(self):
        # The steps of a person whose session ends with the menu open: the menu holds the
        # keyboard, the close arrives, then the person presses Escape.
        magnifier = self.magnifying()
        menu = magnifier.open_menu()
        magnifier.app.close(magnifier.win)
        self.xserver.key("Escape")
        self.assertEqual(magnifier.app.wait_exit(EXIT_TIMEOUT), 0)
        self.assertFalse(self.xserver.viewable(menu))

    def test_close_request_while_the_menu_is_open_needs_no_key(self):
        magnifier = self.magnifying()
        magnifier.open_menu()
        magnifier.app.close(magnifier.win)
        self.assertEqual(magnifier.app.wait_exit(EXIT_TIMEOUT), 0)

    def test_script_closing_every_window_during_a_modal_form_ends_the_program(self):
        # The magnifier window is disabled (and, under the about dialog, hidden): a window
        # manager's close cannot reach it, a script's WM_CLOSE does.
        vx.target().require("closing through Wine's taskkill")
        for name, open_modal in (("overlay", apps.Magnifier.open_overlay),
                                 ("about dialog", apps.Magnifier.open_about)):
            with self.subTest(modal=name):
                magnifier = self.magnifying()
                open_modal(magnifier)
                self.close_every_window()
                self.assertEqual(magnifier.app.wait_exit(EXIT_TIMEOUT), 0)


if __name__ == "__main__":
    unittest.main()
