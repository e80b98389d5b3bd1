#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Rewrites a zip so that its bytes depend only on the files' names, contents and modes.

    reproducible_zip.py <zip> <epoch seconds>

Entries are sorted by name, all carry the given time (as UTC) and no extra fields (a zip written
by libarchive also stores each file's access and change times, which no build can fix), and the
Unix mode is reduced to 0644, or 0755 for files that were executable.
"""

import os
import sys
import time
import zipfile


def rewrite(path, epoch):
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
    with zipfile.ZipFile(path) as src:
        entries = [(info, src.read(info)) for info in src.infolist()]
    entries.sort(key=lambda e: e[0].filename)
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as out:
        for old, data in entries:
            info = zipfile.ZipInfo(old.filename, date_time=stamp)
            info.create_system = 3  # Unix, so that the mode below is read
            executable = (old.external_attr >> 16) & 0o111
            mode = 0o755 if executable or old.is_dir() else 0o644
            info.external_attr = ((0o040000 if old.is_dir() else 0o100000) | mode) << 16
            if old.is_dir():
                info.external_attr |= 0x10  # MS-DOS directory flag
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, data, compresslevel=9)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 3 or not argv[2].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    rewrite(argv[1], int(argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
