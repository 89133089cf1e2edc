#!/usr/bin/env python3
"""Installs the plug-in as tools/install-plugin.sh does (into a private home)
and runs Ardour's own plug-in scanners on the installed files: the VST2
scanner on ~/.vst/QuintarXR.so and the VST3 scanner on ~/.vst3/QuintarXR.vst3.
Both must find the plug-in.

A host process without the sanitizer runtimes cannot load a sanitized
library, so the library comes from a plain build (./tools/test builds
build/release before it runs the tests).

Exit codes: 0 both scanners found the plug-in, 1 one did not, 77 skipped: the
scanners (Debian's package "ardour") or the plain build are not there.

Usage: check_ardour_scan.py <root of the tree> <plain build folder>
"""
import glob
import os
import subprocess
import sys
import tempfile

SKIP = 77
SCAN_SECONDS = 120


def find_scanner(name):
    for pattern in ("/usr/lib/ardour*/" + name, "/usr/lib/*/ardour*/" + name):
        found = sorted(glob.glob(pattern))
        if found:
            return found[-1]
    return None


def scan(scanner, path, env):
    """The scanner's answer for one installed file: (status, output)."""
    scan_env = dict(env, LD_LIBRARY_PATH=os.path.dirname(scanner))
    try:
        result = subprocess.run([scanner, "-f", path], env=scan_env, capture_output=True,
                                text=True, timeout=SCAN_SECONDS)
    except subprocess.TimeoutExpired:
        return -1, f"the scanner did not finish within {SCAN_SECONDS} seconds"
    return result.returncode, result.stdout + result.stderr


def found_plugin(status, output):
    return status == 0 and "Found Plugin" in output and "QuintarXR" in output


def main(argv):
    if len(argv) != 3:
        print("usage: check_ardour_scan.py <root> <plain build folder>")
        return 2
    root, build = argv[1], argv[2]
    scanners = {name: find_scanner(name) for name in ("ardour-vst-scanner", "ardour-vst3-scanner")}
    missing = [name for name, path in scanners.items() if not path]
    if missing:
        print("skipped: Ardour's plug-in scanners are not installed (" + ", ".join(missing) +
              "; Debian's package ardour has them)")
        return SKIP
    if not os.path.isfile(os.path.join(build, "QuintarXR.so")):
        print(f"skipped: no plain build of the plug-in in {build} (./tools/test builds it)")
        return SKIP
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        install = subprocess.run([os.path.join(root, "tools", "install-plugin.sh"), build],
                                 env=env, capture_output=True, text=True)
        if install.returncode != 0:
            print("tools/install-plugin.sh failed:\n" + install.stdout + install.stderr)
            return 1
        failed = False
        for name, path in (("ardour-vst-scanner", os.path.join(home, ".vst", "QuintarXR.so")),
                           ("ardour-vst3-scanner", os.path.join(home, ".vst3", "QuintarXR.vst3"))):
            status, output = scan(scanners[name], path, env)
            if found_plugin(status, output):
                print(f"{name}: found QuintarXR in {path}")
            else:
                failed = True
                tail = "\n".join(output.strip().splitlines()[-15:])
                print(f"{name} did not find QuintarXR in {path} (status {status}):\n{tail}")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
