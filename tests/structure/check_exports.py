#!/usr/bin/env python3
"""Checks that the plug-in library exports exactly the names of its version script."""
import os
import re
import subprocess
import sys

LINKER_SYMBOLS = {"_init", "_fini", "_edata", "_end", "__bss_start"}


def script_exports(map_path):
    text = open(map_path, encoding="utf-8").read()
    match = re.search(r"global:(.*?)(local:|\};)", text, re.S)
    if not match:
        return set()
    return {name.strip() for name in match.group(1).split(";") if name.strip()}


def main():
    library = sys.argv[1]
    map_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                            "platform", "QuintarXR.map")
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    exported = {line.split()[-1] for line in out.splitlines() if line.strip()}
    exported -= LINKER_SYMBOLS
    expected = script_exports(map_path)
    if exported != expected:
        print("unexpected exports:", sorted(exported - expected))
        print("missing exports:", sorted(expected - exported))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
