"""Which names are one name in a Windows folder: those whose UTF-16 code units,
each upper-cased by the system's table (upcase_table.txt), are equal. Not a
locale's upper case, nor Python's: dotless i stays apart from I, long s from
S, the micro sign from capital mu, and a unit outside the table (a surrogate
of a character past U+FFFF among them) is its own upper case."""

import functools
import os

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "upcase_table.txt")


@functools.lru_cache(maxsize=1)
def upcase_table():
    """{code unit: its upper case} for every unit the table changes, as
    str.translate takes it."""
    table = {}
    with open(TABLE, encoding="ascii") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                unit, upper = line.split()
                table[int(unit, 16)] = int(upper, 16)
    return table


def same_name_key(name):
    """`name` with its code units upper-cased as Windows compares names: names
    whose keys are equal are one name in a Windows folder."""
    if name.isascii():
        return name.upper()
    return name.translate(upcase_table())
