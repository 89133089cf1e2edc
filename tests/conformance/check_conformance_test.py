#!/usr/bin/env python3
"""Plants the faults the conformance check must report in made-up tool
output: a failed validator test, a failed pluginval test, a non-zero exit,
an ERROR line the project has not listed and a plug-in log with debug lines
or chatter; and checks that the listed lines and a clean run pass, and that
an entry without a reason is refused."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_conformance as cc  # noqa: E402

KNOWN = cc.read_known_errors(cc.KNOWN_ERRORS)
VALIDATOR_PASS = "[Succeeded]\nResult: 537 tests passed, 0 tests failed\n"
PLUGINVAL_PASS = "Starting tests in: pluginval / Open plugin (cold)...\nSUCCESS\n"

CASES = [
    # (name, tool, exit status, output, must fail)
    ("clean validator run", "validator", 0, VALIDATOR_PASS, False),
    ("clean pluginval run", "pluginval", 0, PLUGINVAL_PASS, False),
    ("listed refusal", "validator", 0,
     "ERROR: IAudioProcessor::setupProcessing (..) failed for samplerate 1234.568 Hz! \n" +
     VALIDATOR_PASS, False),
    ("failed validator test", "validator", 1,
     "Suspend/Resume\n[Failed]\nResult: 536 tests passed, 1 tests failed\n", True),
    ("failed line with exit 0", "validator", 0, "Bus test\n[Failed]\n" + VALIDATOR_PASS, True),
    ("failed pluginval test", "pluginval", 1,
     PLUGINVAL_PASS + "!!! Test 1 failed: state not restored\nFAILURE\n", True),
    ("non-zero exit alone", "pluginval", 134, PLUGINVAL_PASS, True),
    ("unlisted ERROR line", "pluginval", 0, "ERROR: the preset folder is gone\n" + PLUGINVAL_PASS,
     True),
    ("unlisted ERROR( line", "validator", 0, "ERROR(AM_Thing::go): broken\n" + VALIDATOR_PASS,
     True),
]


LOG_CASES = [
    # (name, the plug-in's log, must fail)
    ("quiet log", "", False),
    ("warnings and errors", "Warning! no preset\nERROR: image path not set.\n\nALERT! x\n", False),
    ("a debug line", "Warning! no preset\nAM_AudioMan::reset()\n", True),
    ("chatter behind a warning start", "WARNING: Automatable Parameter w/o UI Control: A:B\n",
     True),
    ("an unlisted ERROR line in the log", "ERROR: the preset folder is gone\n", True),
]


def main():
    failures = []
    for name, tool, status, output, must_fail in CASES:
        problems = cc.verdict(tool, status, output, KNOWN)
        if bool(problems) != must_fail:
            failures.append(f"{name}: expected {'a failure' if must_fail else 'a pass'}, "
                            f"got {problems or 'a pass'}")
    for name, log, must_fail in LOG_CASES:
        problems = cc.verdict("validator", 0, VALIDATOR_PASS, KNOWN, log)
        if bool(problems) != must_fail:
            failures.append(f"{name}: expected {'a failure' if must_fail else 'a pass'}, "
                            f"got {problems or 'a pass'}")
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("some text without a reason\n")
    try:
        cc.read_known_errors(f.name)
        failures.append("an entry without a reason was accepted")
    except ValueError:
        pass
    finally:
        os.unlink(f.name)
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
