#!/usr/bin/env python3
"""Reads a palette PNG with its own chunk reader: checks the signature and every chunk's CRC,
prints one line "type length" per chunk, then "size W H", and writes the decoded pixels as
red, green, blue bytes, rows top to bottom, to the file named by argument 2.
Exits 1 with a message on the first fault."""
import sys
import zlib

data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("bad signature")
at, chunks = 8, []
while at < len(data):
    length = int.from_bytes(data[at:at + 4], "big")
    kind = data[at + 4:at + 8]
    body = data[at + 8:at + 8 + length]
    crc = int.from_bytes(data[at + 8 + length:at + 12 + length], "big")
    if zlib.crc32(kind + body) != crc:
        sys.exit(f"bad CRC in {kind!r} at {at}")
    chunks.append((kind.decode(), body))
    print(kind.decode(), length)
    at += 12 + length
header = dict(chunks)["IHDR"]
width, height = int.from_bytes(header[:4], "big"), int.from_bytes(header[4:8], "big")
if header[8:] != bytes([8, 3, 0, 0, 0]):
    sys.exit("not an 8-bit palette image")
print("size", width, height)
palette = dict(chunks)["PLTE"]
raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == "IDAT"))
if len(raw) != (width + 1) * height:
    sys.exit(f"{len(raw)} bytes of image data for {width}x{height}")
out = bytearray()
for y in range(height):
    row = raw[y * (width + 1):(y + 1) * (width + 1)]
    if row[0] != 0:
        sys.exit(f"row {y} uses filter {row[0]}")
    for index in row[1:]:
        out += palette[index * 3:index * 3 + 3]
open(sys.argv[2], "wb").write(out)
