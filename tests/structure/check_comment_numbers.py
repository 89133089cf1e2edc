#!/usr/bin/env python3
"""Fails when a comment of the tree names a design section by its number (such
as "(3.109)", "Part 4.1" or "§ 2") instead of saying what the code does, and
also when it cannot look: without a single file to read.

The files read are those of the build's source folders (cmake_files.py),
the root CMakeLists.txt and the CI scripts of .ci/.

Usage: check_comment_numbers.py <root of the tree>
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cmake_files import source_files  # noqa: E402

SUFFIXES = (".h", ".cpp", ".py", ".sh", ".txt", ".cmake")
# A section number in brackets, "Part" before a dotted number, or a section sign.
NUMBER = re.compile(r"[(\[]\d\.\d{3}[)\]]|\bPart \d+\.\d|§")
# Where a comment starts on a line: // in C++, # in scripts and CMake.
COMMENT_START = {".h": "//", ".cpp": "//"}


def comment_of(line, suffix):
    marker = COMMENT_START.get(suffix, "#")
    at = line.find(marker)
    if at >= 0:
        return line[at:]
    # The lines inside a block comment start with an asterisk.
    stripped = line.lstrip()
    return stripped if marker == "//" and stripped.startswith(("*", "/*")) else ""


def findings(root):
    files = source_files(root, SUFFIXES, names=("CMakeLists.txt", "run", "test"))
    for base, _, names in os.walk(os.path.join(root, ".ci")):
        files += [os.path.join(base, n) for n in names]
    if files and os.path.isfile(os.path.join(root, "CMakeLists.txt")):
        files.append(os.path.join(root, "CMakeLists.txt"))
    found = []
    for path in sorted(files):
        suffix = os.path.splitext(path)[1]
        with open(path, encoding="utf-8", errors="replace") as handle:
            for number, line in enumerate(handle, 1):
                if NUMBER.search(comment_of(line, suffix)):
                    found.append(f"{os.path.relpath(path, root)}:{number}: {line.strip()}")
    return files, found


def main(argv):
    if len(argv) != 2:
        print("usage: check_comment_numbers.py <root>")
        return 2
    files, found = findings(argv[1])
    if not files:
        print(f"cannot check the comments: no source file in the folders that the CMake files "
              f"under {argv[1]} build")
        return 2
    for line in found:
        print(line)
    if found:
        print("comments name design sections by number: say what the code does instead")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
