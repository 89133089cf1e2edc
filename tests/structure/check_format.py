#!/usr/bin/env python3
"""Fails when a source file differs from what clang-format makes of it."""
import os
import subprocess
import sys

FOLDERS = ["platform", "AudioModulesFrame", "AM_Files", "ObjectLibrary", "modules", "presets",
           "presetdb", "soundsets", "AM_View", "AM_VST", "AM_VST3", "AM_AAX", "tests", "bench",
           "tools"]


def main():
    clang_format, root = sys.argv[1], sys.argv[2]
    files = []
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            files += [os.path.join(base, n) for n in names if n.endswith((".h", ".cpp"))]
    if not files:
        return 0
    result = subprocess.run([clang_format, "--dry-run", "--Werror"] + sorted(files))
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
