#!/usr/bin/env python3
"""Writes Autorun/res/Setup.ico: three 32x32 DIB images (no PNG).

1: 1 bit, 2 colours (a box with an arrow into it, for monochrome displays)
2: 4 bits, 16 colours (a brown package with a blue arrow into it)
3: 4 bits, 16 colours (a globe: the language choice)
"""
import argparse
import os
import struct

SIZE = 32

# The 16 colours of the standard VGA palette, as (blue, green, red).
VGA = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128),
    (128, 0, 0), (128, 0, 128), (128, 128, 0), (192, 192, 192),
    (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255),
    (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, BROWN, DARK_BLUE = 0, 1, 2, 3, 4
GREY, DARK_GREY, GREEN, YELLOW, BLUE, CYAN, WHITE = 7, 8, 10, 11, 12, 14, 15


def arrow(x, y):
    """A downward arrow in the upper middle: shaft and head."""
    if 13 <= x <= 18 and 1 <= y <= 9:
        return True
    head = y - 10
    return 0 <= head <= 5 and abs(x - 15.5) <= 7.5 - head


def box_pixel(x, y):
    """Package picture: a box with a lid line and a blue arrow going in."""
    if arrow(x, y):
        return BLUE if not (x in (13, 18) or y == 1) else DARK_BLUE
    if 14 <= y <= 30 and 3 <= x <= 28:
        if y in (14, 30) or x in (3, 28):
            return BLACK
        if y == 18:
            return DARK_RED
        return YELLOW if y < 18 else BROWN
    return None


def globe_pixel(x, y):
    """Globe picture: a blue disc with green land, an equator and a meridian."""
    dx, dy = x - 15.5, y - 15.5
    r2 = dx * dx + dy * dy
    if r2 > 15.0 * 15.0:
        return None
    if r2 > 13.8 * 13.8:
        return DARK_BLUE
    if abs(dx) < 0.6 or abs(dy) < 0.6:
        return GREY
    land = (dx + 3) ** 2 / 40 + (dy + 4) ** 2 / 18 < 1 or (dx - 6) ** 2 / 12 + (dy - 7) ** 2 / 20 < 1
    if land:
        return GREEN if dy < 0 else DARK_GREEN
    return CYAN if dx < -4 and dy < -4 else BLUE


def mono_pixel(x, y):
    """Monochrome picture: the package outline and the arrow in black on white."""
    if arrow(x, y):
        return 0
    if 14 <= y <= 30 and 3 <= x <= 28:
        return 0 if (y in (14, 18, 30) or x in (3, 28)) else 1
    return None


def pack_rows(pixels, bits):
    """Rows of a DIB, bottom row first, each padded to 4 bytes."""
    out = bytearray()
    for y in reversed(range(SIZE)):
        row = 0
        for x in range(SIZE):
            row = (row << bits) | pixels[y][x]
        data = row.to_bytes(SIZE * bits // 8, 'big')
        out += data + bytes(-len(data) % 4)
    return bytes(out)


def icon_image(pixel, bits, palette):
    """BITMAPINFOHEADER, palette, colour bitmap and 1-bit mask (1 = transparent)."""
    colour = [[0] * SIZE for _ in range(SIZE)]
    mask = [[0] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            p = pixel(x, y)
            if p is None:
                mask[y][x] = 1
            else:
                colour[y][x] = p
    xor = pack_rows(colour, bits)
    and_ = pack_rows(mask, 1)
    # Height counts both bitmaps, as icon DIBs do.
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, 2 * SIZE, 1, bits, 0,
                         len(xor) + len(and_), 0, 0, len(palette), 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (b, g, r) in palette)
    return header + table + xor + and_


def icon_file(images):
    """ICONDIR, one ICONDIRENTRY per (image, colours, bits), then the images."""
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries, blobs = b'', b''
    for data, colours, bits in images:
        entries += struct.pack('<BBBBHHII', SIZE, SIZE, colours % 256, 0, 1, bits, len(data), offset)
        blobs += data
        offset += len(data)
    return head + entries + blobs


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('output', nargs='?', default=os.path.join(here, '..', 'Autorun', 'res', 'Setup.ico'),
                        help='the icon file to write (default: Autorun/res/Setup.ico)')
    target = parser.parse_args().output
    images = [
        (icon_image(mono_pixel, 1, [(0, 0, 0), (255, 255, 255)]), 2, 1),
        (icon_image(box_pixel, 4, VGA), 16, 4),
        (icon_image(globe_pixel, 4, VGA), 16, 4),
    ]
    sizes = [len(data) for data, _, _ in images]
    assert sizes == [304, 744, 744], sizes
    with open(target, 'wb') as f:
        f.write(icon_file(images))


if __name__ == '__main__':
    main()
