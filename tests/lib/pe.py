"""The few fields of a PE image that the tests read, and where they are."""

import struct

DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100


def header(data):
    """The fields of a PE32 image's headers as a dict; offsets are into the file."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional = pe + 24
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = optional + optional_size
    first_section_data = min(struct.unpack_from("<I", data, table + 40 * i + 20)[0] for i in range(sections))
    raw = [struct.unpack_from("<II", data, table + 40 * i + 16) for i in range(sections)]
    return {
        "timestamp_offset": pe + 8,
        "timestamp": struct.unpack_from("<I", data, pe + 8)[0],
        "checksum_offset": optional + 64,
        "checksum": struct.unpack_from("<I", data, optional + 64)[0],
        "dll_characteristics": struct.unpack_from("<H", data, optional + 70)[0],
        # The Windows version the image asks for: major and minor, two 16-bit fields.
        "subsystem_version_offset": optional + 48,
        # Data directory 5: the base relocations.
        "relocations_size": struct.unpack_from("<I", data, optional + 96 + 5 * 8 + 4)[0],
        "first_section_data": first_section_data,
        # Where the last section's raw data ends: a file shorter than that is cut short.
        "sections_end": max(pointer + size for size, pointer in raw if size),
    }


def checksum(data):
    """The PE checksum as Windows computes it: 16-bit sums without the field itself, plus the length."""
    field = header(data)["checksum_offset"]
    padded = data[:field] + b"\0\0\0\0" + data[field + 4:]
    if len(padded) % 2:
        padded += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16) & 0xFFFF) + len(data)
