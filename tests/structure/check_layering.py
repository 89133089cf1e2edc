#!/usr/bin/env python3
"""Fails when a source folder includes a header of a folder above it.

Each entry of LAYERS names the folders of one layer; a file may include
headers of its own layer and of the layers below it.
"""
import os
import re
import sys

# Lowest first. A layer is a list of (folder, file-name prefixes or None).
LAYERS = [
    [("platform", None)],
    [("AudioModulesFrame/foundation", None)],
    [("AM_Files", None)],
    [("AudioModulesFrame/framework", None)],
    [("ObjectLibrary", None)],
    [("AudioModulesFrame/engine", None)],
    [("modules", None)],
    [("presets", None)],
    [("presetdb", None)],
    [("soundsets", None)],
    [("AM_View", None)],
    [("AM_View/Controls", None)],
    [("AM_VST/common", None), ("AM_VST3", None), ("AM_AAX", None)],
]
SOURCE_DIRS = sorted({folder for layer in LAYERS for folder, _ in layer}, key=len, reverse=True)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(rel_path):
    """Layer index of a path relative to the tree's root, or None."""
    folder = os.path.dirname(rel_path)
    name = os.path.basename(rel_path)
    best = None
    for index, layer in enumerate(LAYERS):
        for layer_folder, prefixes in layer:
            if folder != layer_folder:
                continue
            if prefixes is None:
                best = index if best is None else best
            elif name.startswith(prefixes):
                return index
    return best


def main():
    root = sys.argv[1]
    failures = []
    for source_dir in SOURCE_DIRS:
        base = os.path.join(root, source_dir)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            if not name.endswith((".h", ".hpp", ".cpp")):
                continue
            rel = os.path.join(source_dir, name)
            own = layer_of(rel)
            with open(os.path.join(root, rel), encoding="utf-8") as handle:
                for number, line in enumerate(handle, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if "/" not in target:
                        target = os.path.join(source_dir, target)
                    other = layer_of(target)
                    if other is not None and own is not None and other > own:
                        failures.append(f"{rel}:{number}: includes {match.group(1)} from a higher layer")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
