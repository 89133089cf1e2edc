#!/usr/bin/env python3
"""Runs a host conformance suite on the plug-in's VST3 bundle as
tools/install-plugin.sh installs it into a private home, with the data folder
or without it.

  validator  the VST3 SDK's validator with its extensive suite (-e)
  pluginval  pluginval at strictness 10 with its editor tests, on an Xvfb
             server of its own

The run fails when the tool reports a failed test (its failing lines are
shown) or when it, or the plug-in inside it, prints an ERROR line that
tests/conformance/known_errors.txt does not list with its reason. The tools
print on standard output; their standard error is the plug-in's log, which
at the default level (the run clears QXR_LOG_LEVEL) must hold only warning
and error lines, none of them the log's chatter.

The tools come from <root>/../shared/tools/conformance/ or the folder named by
QXR_CONFORMANCE_DIR. A host process without the sanitizer runtimes cannot
load a sanitized library, so the bundle comes from a plain build
(./tools/test builds build/release before it runs the tests).

Exit codes: 0 passed, 1 failed, 2 bad usage, 77 skipped (the tools, Xvfb or
the plain build are not there).

Usage: check_conformance.py <root> <plain build folder> validator|pluginval with-data|without-data
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TIMEOUT_SECONDS = {"validator": 300, "pluginval": 900}
HERE = os.path.dirname(os.path.abspath(__file__))
KNOWN_ERRORS = os.path.join(HERE, "known_errors.txt")
ERROR_LINE = re.compile(r"^\s*ERROR\b")
# The starts of the log's warning and error lines; any other line is a debug
# line, which a run at the default level does not print.
LOUD_STARTS = ("ERROR", "Error", "ALERT", "WARNING", "Warning", "Assert failed")
# Texts of the log that tell a user nothing.
CHATTER = ("MidiBankSelect", "EEEK!", "why are you passing NULLs?", "w/o UI Control",
           "makeAutomatable implicitly sets the revision", "log path:'",
           "checking deskTopFile at")


def read_known_errors(path):
    """The expected ERROR texts: one entry per line, the text an ERROR line
    holds, " -- " and the reason. An entry without a reason is refused."""
    known = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            text, sep, reason = line.partition(" -- ")
            if not sep or not text.strip() or not reason.strip():
                raise ValueError(f"{path}:{number}: an entry needs a text, ' -- ' and a reason")
            known.append(text.strip())
    return known


def unlisted_errors(output, known):
    """The ERROR lines of output that hold none of the known texts."""
    return [line for line in output.splitlines()
            if ERROR_LINE.match(line) and not any(text in line for text in known)]


def quiet_log_lines(log):
    """The lines of the plug-in's log that a run at the default level must
    not print: debug lines and the listed chatter."""
    return [line for line in log.splitlines()
            if line.strip() and (not line.startswith(LOUD_STARTS) or
                                 any(text in line for text in CHATTER))]


def failed_lines(tool, output):
    """The lines that name the tool's failed tests, each with the line
    before it (the validator prints a test's name above its verdict)."""
    lines = output.splitlines()
    marker = "[Failed]" if tool == "validator" else "!!!"
    shown = []
    for i, line in enumerate(lines):
        if marker in line:
            if tool == "validator" and i > 0:
                shown.append(lines[i - 1])
            shown.append(line)
    return shown


def summary(tool, output):
    """What the run counted, for the log of the test."""
    if tool == "validator":
        found = re.findall(r"Result: (\d+) tests passed, (\d+) tests failed", output)
        return f"{found[-1][0]} passed, {found[-1][1]} failed" if found else "no result line"
    groups = output.count("Starting tests in: ")
    failures = len(re.findall(r"^!!! Test \d+ failed", output, re.M))
    return f"{groups} test groups, {failures} failed"


def verdict(tool, status, output, known, log=""):
    """The problems of one run (the tool's output, the plug-in's log);
    empty when it passed."""
    problems = []
    failures = failed_lines(tool, output)
    if status != 0 or failures:
        problems.append(f"{tool} exited with {status}; its failing lines:")
        problems.extend("  " + line for line in (failures or output.splitlines()[-20:]))
    unlisted = unlisted_errors(output + log, known)
    if unlisted:
        problems.append("ERROR lines that tests/conformance/known_errors.txt does not list:")
        problems.extend("  " + line for line in unlisted)
    quiet = quiet_log_lines(log)
    if quiet:
        problems.append(f"{len(quiet)} lines of the plug-in's log that the default level must "
                        "not print, the first ones:")
        problems.extend("  " + line for line in quiet[:20])
    return problems


def install(root, build, home, with_data):
    env = dict(os.environ, HOME=home)
    env.pop("XDG_CONFIG_HOME", None)
    env.pop("QXR_LOG_LEVEL", None)
    if with_data:
        subprocess.run([os.path.join(root, "tools", "install-plugin.sh"), build], env=env,
                       check=True, stdout=subprocess.DEVNULL)
    else:
        os.makedirs(os.path.join(home, ".vst3"))
        shutil.copytree(os.path.join(build, "QuintarXR.vst3"),
                        os.path.join(home, ".vst3", "QuintarXR.vst3"))
    return env


class Xvfb:
    """An X server of the run's own, on the display number it picks. It does not
    reset when its last client leaves: a connection opened while it resets fails."""

    def __init__(self, program):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [program, "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait()


def run(tool, program, bundle, env):
    if tool == "validator":
        command = [program, "-e", bundle]
    else:
        command = [program, "--strictness-level", "10", "--validate", bundle]
    try:
        result = subprocess.run(command, env=env, cwd=env["HOME"], capture_output=True,
                                text=True, errors="replace", timeout=TIMEOUT_SECONDS[tool])
    except subprocess.TimeoutExpired as e:
        output = (e.stdout or b"").decode(errors="replace")
        log = (e.stderr or b"").decode(errors="replace")
        return (-1, output + f"\n{tool} did not finish within {TIMEOUT_SECONDS[tool]} seconds",
                log)
    return result.returncode, result.stdout, result.stderr


def main(argv):
    if len(argv) != 5 or argv[3] not in TIMEOUT_SECONDS or argv[4] not in ("with-data",
                                                                            "without-data"):
        print(__doc__.strip().splitlines()[-1])
        return 2
    root, build, tool, data = argv[1:]
    root, build = os.path.abspath(root), os.path.abspath(build)
    tools = os.environ.get("QXR_CONFORMANCE_DIR") or os.path.join(root, "..", "shared", "tools",
                                                                 "conformance")
    program = os.path.abspath(
        os.path.join(tools, "vst3-validator" if tool == "validator" else "pluginval"))
    if not os.access(program, os.X_OK):
        print(f"skipped: {program} is not there (a clone without the conformance tools)")
        return SKIP
    if not os.path.isdir(os.path.join(build, "QuintarXR.vst3")):
        print(f"skipped: no plain build at {build} (./tools/test builds build/release first)")
        return SKIP
    xvfb_program = shutil.which("Xvfb")
    if tool == "pluginval" and not xvfb_program:
        print("skipped: Xvfb is not installed (Debian's package xvfb)")
        return SKIP
    known = read_known_errors(KNOWN_ERRORS)

    with tempfile.TemporaryDirectory(prefix="qxr-conformance-") as home:
        env = install(root, build, home, data == "with-data")
        server = None
        if tool == "pluginval":
            server = Xvfb(xvfb_program)
            env["DISPLAY"] = server.display
        try:
            started = time.monotonic()
            status, output, log = run(tool, program,
                                      os.path.join(home, ".vst3", "QuintarXR.vst3"), env)
            seconds = time.monotonic() - started
        finally:
            if server:
                server.close()

    print(f"{tool} {data}: {summary(tool, output)} in {seconds:.1f} s, "
          f"{len(log.splitlines())} lines of the plug-in's log")
    problems = verdict(tool, status, output, known, log)
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
