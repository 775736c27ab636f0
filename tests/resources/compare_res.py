#!/usr/bin/env python3
"""Checks that two compiled resource files (.res) hold the same resources.

Resources are matched by type, name and language and must have the same
bytes; the memory flags and the order in the file do not reach an executable
and are not compared. Exits 1 and lists the differences otherwise.
"""
import argparse
import struct
import sys


def read_id(data, pos):
    """A type or name field: 0xFFFF and an ordinal, or a terminated UTF-16 text."""
    (first,) = struct.unpack_from('<H', data, pos)
    if first == 0xFFFF:
        (ordinal,) = struct.unpack_from('<H', data, pos + 2)
        return ordinal, pos + 4
    end = pos
    while struct.unpack_from('<H', data, end)[0] != 0:
        end += 2
    return data[pos:end].decode('utf-16-le'), end + 2


def read_res(path):
    """Maps (type, name, language) to the resource's bytes."""
    with open(path, 'rb') as f:
        data = f.read()
    resources = {}
    pos = 0
    while pos < len(data):
        if len(data) - pos < 32:
            raise ValueError(f'{path}: truncated header at offset {pos}')
        data_size, header_size = struct.unpack_from('<II', data, pos)
        rtype, p = read_id(data, pos + 8)
        name, p = read_id(data, p)
        p += -(p - pos) % 4
        _version, _flags, language = struct.unpack_from('<IHH', data, p)
        body = data[pos + header_size:pos + header_size + data_size]
        if len(body) != data_size:
            raise ValueError(f'{path}: truncated data at offset {pos}')
        # The leading empty entry marks the 32-bit format; it is no resource.
        if not (data_size == 0 and rtype == 0 and name == 0):
            key = (rtype, name, language)
            if key in resources:
                raise ValueError(f'{path}: {key} defined twice')
            resources[key] = body
        pos += header_size + data_size
        pos += -pos % 4
    return resources


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def compare(first, second):
    """Lines describing every difference; empty when the two agree."""
    problems = []
    for key in sorted(set(first) | set(second), key=str):
        if key not in second:
            problems.append(f'{key}: only in the first file')
        elif key not in first:
            problems.append(f'{key}: only in the second file')
        elif first[key] != second[key]:
            a, b = first[key], second[key]
            at = first_difference(a, b)
            problems.append(f'{key}: {len(a)} and {len(b)} bytes, first difference at {at}: '
                            f'{a[at:at + 16].hex()} / {b[at:at + 16].hex()}')
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('first', metavar='FIRST.res')
    parser.add_argument('second', metavar='SECOND.res')
    args = parser.parse_args()
    first, second = read_res(args.first), read_res(args.second)
    problems = compare(first, second)
    if not first:
        problems.append(f'{args.first} holds no resource')
    for line in problems:
        print(line)
    print(f'{len(first)} and {len(second)} resources, {len(problems)} differences')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
