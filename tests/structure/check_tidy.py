#!/usr/bin/env python3
"""Runs clang-tidy with the root's .clang-tidy over every source of a compile
database that lies in the build's source folders (cmake_files.py) but the
tests', in parallel on the processors the process may use, and fails on any
finding, on any file that does not parse, and when it cannot look: without
the tools, the configuration, the database or a single file to check, or
when a source of those folders is missing from the database. Prints each
finding once (a header's finding comes from every file that includes it) and
a short summary.

The database comes from a clang configure that only generates it, no build
(the test command's stage "clang-tidy"):

    CC=clang CXX=clang++ cmake -S . -B build/tidy -G Ninja -DCMAKE_BUILD_TYPE=Debug \\
        -DQXR_BUILD_TESTS=ON -DQXR_BUILD_BENCH=ON -DQXR_FUZZ=ON -DQXR_TIDY=ON

Usage: check_tidy.py <run-clang-tidy program> <root of the tree> <build folder>
"""
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cmake_files import source_files, source_folders  # noqa: E402

SOURCE_SUFFIXES = (".cpp", ".cc", ".c")
# The tests (with the fuzz targets and the checkers' planted files) are not
# checked: they are built and run under both sanitizers, and checking them
# too would more than double the stage's time. What ships and the tools are.
UNCHECKED_FOLDERS = ("tests",)
FINDING = re.compile(r"^(.+?):(\d+):(\d+): (?:warning|error): (.*) \[([^\]]+)\]$")
INVOCATION = re.compile(r"^\S*clang-tidy\S* .* (\S+)$")
# run-clang-tidy asks clang-tidy for colours whatever the output is.
COLOUR = re.compile(r"\x1b\[[0-9;]*m")


def ere_escape(text):
    """text as a literal in an extended regular expression (clang-tidy's
    header filter)."""
    return re.sub(r"([.\[\]{}()*+?^$|\\])", r"\\\1", text)


def tidy_program(run_clang_tidy):
    """The clang-tidy that goes with a run-clang-tidy: run-clang-tidy-14
    runs clang-tidy-14, and a path keeps its folder."""
    folder, name = os.path.split(run_clang_tidy)
    return os.path.join(folder, name.replace("run-clang-tidy", "clang-tidy"))


def database_files(build):
    """The absolute paths of the database's files, each once, or None when
    the build folder has no database."""
    path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as handle:
        entries = json.load(handle)
    return sorted({os.path.normpath(os.path.join(e["directory"], e["file"])) for e in entries})


def parse_output(text):
    """(findings, parse errors, files that clang-tidy failed on) of
    run-clang-tidy's output: findings and errors as sorted unique
    (file, line, column, message, check) rows."""
    findings, errors = set(), set()
    failed = set()
    current = None
    for line in COLOUR.sub("", text).splitlines():
        invocation = INVOCATION.match(line)
        if invocation:
            current = invocation.group(1)
            continue
        if "terminated by signal" in line:
            failed.add(line.split(":")[0])
        match = FINDING.match(line)
        if not match:
            continue
        path, row, column, message, checks = match.groups()
        check = checks.split(",")[0]
        row = (os.path.normpath(path), int(row), int(column), message, check)
        if check.startswith("clang-diagnostic-"):
            errors.add(row)
            if current:
                failed.add(current)
        else:
            findings.add(row)
    return sorted(findings), sorted(errors), sorted(failed)


def main(argv):
    if len(argv) != 4:
        print("usage: check_tidy.py <run-clang-tidy> <root> <build folder>")
        return 2
    runner, root, build = argv[1], os.path.abspath(argv[2]), os.path.abspath(argv[3])
    tidy = tidy_program(runner)
    for program in (runner, tidy):
        if not shutil.which(program):
            print(f"cannot run clang-tidy: {program} is not installed "
                  "(tools/setup-deps.sh installs clang-tidy)")
            return 2
    if not os.path.isfile(os.path.join(root, ".clang-tidy")):
        print(f"cannot run clang-tidy: {root} has no .clang-tidy")
        return 2
    compiled = database_files(build)
    if compiled is None:
        print(f"cannot run clang-tidy: {build} has no compile_commands.json "
              "(configure it as this script's help says)")
        return 2
    folders = [f for f in source_folders(root) if f not in UNCHECKED_FOLDERS]
    prefixes = tuple(os.path.join(root, f) + os.sep for f in folders)
    files = [f for f in compiled if f.startswith(prefixes)]
    if not files:
        print(f"cannot run clang-tidy: no source file of the folders that the CMake files under "
              f"{root} build is in {build}/compile_commands.json")
        return 2
    compiled_set = set(files)
    missing = [f for f in source_files(root, SOURCE_SUFFIXES, skip_folders=UNCHECKED_FOLDERS)
               if f not in compiled_set]
    if missing:
        for path in missing:
            print(f"{os.path.relpath(path, root)}: not in {build}/compile_commands.json")
        print("every source must be checked: configure the build folder with every part of the "
              "tree on (tests, benchmarks, fuzz targets)")
        return 1

    folder_filter = "^" + ere_escape(root) + "/(" + "|".join(ere_escape(f) for f in folders) + ")/"
    started = time.monotonic()
    cpu_started = os.times()
    result = subprocess.run([runner, "-quiet", "-clang-tidy-binary", shutil.which(tidy),
                             "-p", build, "-j", str(len(os.sched_getaffinity(0))),
                             "-header-filter", folder_filter, folder_filter],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            check=False)
    wall = time.monotonic() - started
    cpu_ended = os.times()
    cpu = (cpu_ended.children_user + cpu_ended.children_system -
           cpu_started.children_user - cpu_started.children_system)
    findings, errors, failed = parse_output(result.stdout)

    for path, row, column, message, check in errors + findings:
        print(f"{os.path.relpath(path, root)}:{row}:{column}: {message} [{check}]")
    by_check = collections.Counter(row[4] for row in findings)
    print(f"clang-tidy: {len(files)} files, {len(findings)} findings, "
          f"{len(failed)} files that do not parse; {wall:.0f} s wall, {cpu:.0f} s CPU")
    for check, count in sorted(by_check.items(), key=lambda item: (-item[1], item[0])):
        print(f"  {count:5d} {check}")
    if result.returncode != 0 and not findings and not errors:
        # A failure that left no line of its own (a crash, a bad option).
        print(COLOUR.sub("", result.stdout)[-4000:])
        print("clang-tidy failed without a finding (its output is above)")
        return 1
    if findings or errors or failed or result.returncode != 0:
        print("fix the code, or, where a finding is a false positive, add NOLINT(check) with the "
              "reason on that line")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
