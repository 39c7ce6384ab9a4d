#!/usr/bin/env python3
"""Fails when a room of the source tree includes a header of a room above it.

The rooms, from the bottom: base, position, eval, search, book, shell; tools/ and tests/
stand on top of them all. A room may include its own headers and those of the rooms below.

usage: check_rooms.py [SOURCE_DIR]   (default: the tree this script stands in)
"""

import pathlib
import re
import sys

ROOMS = ["base", "position", "eval", "search", "book", "game", "shell", "tools", "tests"]
ENGINE_ROOMS = ROOMS[:6]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def upward_includes(root):
    faults = []
    for level, room in enumerate(ENGINE_ROOMS):
        for source in sorted((root / room).glob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(source.read_text().splitlines(), 1):
                found = INCLUDE.match(line)
                if found is None or found.group(1) not in ROOMS:
                    continue
                if ROOMS.index(found.group(1)) > level:
                    faults.append(f"{source.relative_to(root)}:{number}: {room}/ includes "
                                  f"{found.group(1)}/, a room above it")
    return faults


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1]
    if not all((root / room).is_dir() for room in ENGINE_ROOMS):
        print(f"check_rooms: {root} does not hold the rooms {', '.join(ENGINE_ROOMS)}")
        return 2
    faults = upward_includes(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
