#!/usr/bin/env python3
"""Prints each entry of a zip archive as: name, method, encrypted flag, date and time, the
content in hexadecimal; tab-separated, one line each. Argument 2, when given, is the password."""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as archive:
    for info in archive.infolist():
        data = archive.read(info, pwd=sys.argv[2].encode() if len(sys.argv) > 2 else None)
        stamp = "%04d%02d%02d%02d%02d%02d" % info.date_time
        print(f"{info.filename}\t{info.compress_type}\t{info.flag_bits & 1}\t{stamp}\t{data.hex()}")
