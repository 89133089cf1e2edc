#!/usr/bin/env python3
"""Fails when a source file differs from what clang-format makes of it, and
also when it cannot look: without a working clang-format or without a single
file to check.

Usage: check_format.py <clang-format program> <root of the tree>
"""
import os
import shutil
import subprocess
import sys

FOLDERS = ["platform", "AudioModulesFrame", "AM_Files", "ObjectLibrary", "modules", "presets",
           "presetdb", "soundsets", "AM_View", "AM_VST", "AM_VST3", "AM_AAX", "tests", "bench",
           "tools"]


def main(argv):
    if len(argv) != 3:
        print("usage: check_format.py <clang-format> <root>")
        return 2
    clang_format, root = argv[1], argv[2]
    if not shutil.which(clang_format):
        print(f"cannot check the formatting: {clang_format} is not installed "
              "(tools/setup-deps.sh installs clang-format)")
        return 2
    files = []
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            files += [os.path.join(base, n) for n in names if n.endswith((".h", ".cpp"))]
    if not files:
        print(f"cannot check the formatting: no source file under {root}")
        return 2
    result = subprocess.run([clang_format, "--dry-run", "--Werror"] + sorted(files))
    return result.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
