#!/usr/bin/env python3
"""Fails when a comment of the tree names a design section by its number (such
as "(3.109)", "Part 4.1" or "§ 2") instead of saying what the code does, and
also when it cannot look: without a single file to read.

Usage: check_comment_numbers.py <root of the tree>
"""
import os
import re
import sys

FOLDERS = ["platform", "AudioModulesFrame", "AM_Files", "ObjectLibrary", "modules", "presets",
           "presetdb", "soundsets", "AM_View", "AM_VST", "AM_VST3", "AM_AAX", "tests", "bench",
           "tools", ".ci"]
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
    files = []
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            files += [os.path.join(base, n) for n in names
                      if n.endswith(SUFFIXES) or n in ("CMakeLists.txt", "run", "test")]
    for name in ("CMakeLists.txt",):
        if os.path.isfile(os.path.join(root, name)):
            files.append(os.path.join(root, name))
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
        print(f"cannot check the comments: no source file under {argv[1]}")
        return 2
    for line in found:
        print(line)
    if found:
        print("comments name design sections by number: say what the code does instead")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
