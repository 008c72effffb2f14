#!/usr/bin/env python3
"""Builds the Windows icon (resource 128) from the icon's PNG pictures.

Writes one .ico with the pictures of 16, 24, 32 and 48 pixels in 16 colours, in 256 colours and
in 32-bit colour, and the 256-pixel picture in 32-bit colour (stored as PNG, as Windows expects
for that size).

usage: make-windows-icon.py ICONS_DIR OUTPUT.ico
"""
import struct
import sys
import zlib
from pathlib import Path

SMALL_SIZES = (16, 24, 32, 48)
LARGE_SIZE = 256

# The 16 colours of the standard Windows palette, in its order.
VGA_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def read_png_rgba(path):
    """The pixels of an 8-bit RGBA, non-interlaced PNG as rows of (r, g, b, a)."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or colour != 6 or interlace != 0:
                raise SystemExit(f"{path}: only 8-bit RGBA without interlacing is read")
        elif kind == b"IDAT":
            idat += chunk
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous, offset = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            up_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return rows


def and_mask(rows):
    """1 bit per pixel, set where the picture is transparent; rows bottom-up, 32-bit aligned."""
    out = bytearray()
    for row in reversed(rows):
        bits = bytearray((len(row) + 31) // 32 * 4)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def bitmap_header(size, bit_count, colours):
    # The height counts the colour picture and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, 0, 0, 0, colours, 0)


def dib_32(rows):
    size = len(rows)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    return bitmap_header(size, 32, 0) + bytes(pixels) + and_mask(rows)


def nearest(palette, colour):
    r, g, b = colour
    best, best_distance = 0, None
    for index, (pr, pg, pb) in enumerate(palette):
        distance = (pr - r) ** 2 * 3 + (pg - g) ** 2 * 4 + (pb - b) ** 2 * 2
        if best_distance is None or distance < best_distance:
            best, best_distance = index, distance
    return best


def median_cut(colours, count):
    """Up to `count` colours that stand for the given ones (a list of (r, g, b))."""
    boxes = [colours]
    while len(boxes) < count:
        boxes.sort(key=lambda box: max(max(c[i] for c in box) - min(c[i] for c in box)
                                       for i in range(3)) if len(set(box)) > 1 else -1)
        box = boxes.pop()
        if len(set(box)) <= 1:
            boxes.append(box)
            break
        channel = max(range(3), key=lambda i: max(c[i] for c in box) - min(c[i] for c in box))
        box.sort(key=lambda c: c[channel])
        middle = len(box) // 2
        boxes += [box[:middle], box[middle:]]
    palette = []
    for box in boxes:
        palette.append(tuple(sum(c[i] for c in box) // len(box) for i in range(3)))
    return palette


def dib_indexed(rows, palette, bit_count):
    size = len(rows)
    cache = {}
    body = bytearray()
    per_byte = 8 // bit_count
    for row in reversed(rows):
        line = bytearray((size * bit_count + 31) // 32 * 4)
        for x, (r, g, b, a) in enumerate(row):
            # Transparent pixels are black, so that the mask alone shows the background.
            colour = (r, g, b) if a >= 128 else (0, 0, 0)
            if colour not in cache:
                cache[colour] = nearest(palette, colour)
            shift = (per_byte - 1 - x % per_byte) * bit_count
            line[x // per_byte] |= cache[colour] << shift
        body += line
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    table += bytes(4 * ((1 << bit_count) - len(palette)))
    return bitmap_header(size, bit_count, 0) + table + bytes(body) + and_mask(rows)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    icons, output = Path(sys.argv[1]), Path(sys.argv[2])
    pictures = {size: read_png_rgba(icons / f"dovadude-{size}.png") for size in SMALL_SIZES}

    opaque = [(r, g, b) for rows in pictures.values() for row in rows
              for r, g, b, a in row if a >= 128]
    palette_256 = median_cut([(0, 0, 0)] + opaque, 256)

    images = []  # (size, colour count byte, bit count, data)
    for size in SMALL_SIZES:
        images.append((size, 16, 4, dib_indexed(pictures[size], VGA_PALETTE, 4)))
    for size in SMALL_SIZES:
        images.append((size, 0, 8, dib_indexed(pictures[size], palette_256, 8)))
    for size in SMALL_SIZES:
        images.append((size, 0, 32, dib_32(pictures[size])))
    images.append((LARGE_SIZE, 0, 32, (icons / f"dovadude-{LARGE_SIZE}.png").read_bytes()))

    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory, bodies = b"", b""
    for size, colours, bit_count, data in images:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, colours, 0, 1, bit_count, len(data),
                                 offset)
        offset += len(data)
        bodies += data
    output.write_bytes(header + directory + bodies)


if __name__ == "__main__":
    main()
