"""Icon files for the branding tests: each image one solid colour, so that a
reader can tell which image Windows picked."""

import struct
import zlib


def bitmap_image(size, rgb, bit_count=32):
    """A DIB icon image: BITMAPINFOHEADER, colour rows bottom up, an all-clear AND mask."""
    r, g, b = rgb
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bit_count, 0, 0, 0, 0, 0, 0)
    mask_row = ((size + 31) // 32) * 4
    if bit_count == 32:
        colour = bytes([b, g, r, 255]) * size * size
        palette = b""
    elif bit_count == 24:
        row = bytes([b, g, r]) * size
        row += b"\0" * (-len(row) % 4)
        colour = row * size
        palette = b""
    elif bit_count == 4:
        palette = bytes([b, g, r, 0]) + b"\0" * 60
        row = b"\0" * ((size * 4 + 31) // 32 * 4)
        colour = row * size
    else:
        raise ValueError(bit_count)
    return header + palette + colour + b"\0" * mask_row * size


def png_image(size, rgb):
    """A PNG icon image (RGBA), as Windows Vista and later store large icons."""
    r, g, b = rgb
    raw = b"".join(b"\0" + bytes([r, g, b, 255]) * size for _ in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def icon_file(images):
    """An .ico of (size, bytes, bit_count) images, in that order."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image, bit_count in images:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, bit_count, len(image), offset + len(data))
        data += image
    return directory + data


# The colours of the branded icon's images, by size.
COLOURS = {16: (0, 0, 255), 32: (255, 0, 0), 48: (0, 255, 0), 256: (255, 255, 0)}


def vendor_icon():
    """16x16 and 32x32 bitmaps, which XP draws, and a 48x48 bitmap and a 256x256 PNG."""
    return icon_file([
        (16, bitmap_image(16, COLOURS[16]), 32),
        (32, bitmap_image(32, COLOURS[32]), 32),
        (48, bitmap_image(48, COLOURS[48]), 32),
        (256, png_image(256, COLOURS[256]), 32),
    ])
