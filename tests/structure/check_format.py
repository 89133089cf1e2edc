#!/usr/bin/env python3
"""Fails when a source file differs from what clang-format makes of it, and
also when it cannot look: without a working clang-format or without a single
file to check.

The files checked are the C++ files of the build's source folders
(cmake_files.py).

Usage: check_format.py <clang-format program> <root of the tree>
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cmake_files import source_files  # noqa: E402


def main(argv):
    if len(argv) != 3:
        print("usage: check_format.py <clang-format> <root>")
        return 2
    clang_format, root = argv[1], argv[2]
    if not shutil.which(clang_format):
        print(f"cannot check the formatting: {clang_format} is not installed "
              "(tools/setup-deps.sh installs clang-format)")
        return 2
    files = source_files(root, (".h", ".cpp"))
    if not files:
        print(f"cannot check the formatting: no source file in the folders that the CMake "
              f"files under {root} build")
        return 2
    result = subprocess.run([clang_format, "--dry-run", "--Werror"] + files)
    return result.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
