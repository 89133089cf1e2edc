#!/usr/bin/env python3
"""The clang-tidy check on trees of its own, read with the root's
.clang-tidy: a planted use-after-move fails it, so does a widening
multiplication in a header (reported once, however many files include it),
a file that does not parse and a source missing from the compile database;
a clean tree passes (its tests are not checked), and a missing tool or
database fails too.

Usage: check_tidy_test.py <run-clang-tidy program>
"""
import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_tidy  # noqa: E402
import planted_tree  # noqa: E402

RUN_CLANG_TIDY = sys.argv.pop(1) if len(sys.argv) > 1 else "run-clang-tidy"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

CLEAN = """// A clean file.
#include <string>
#include <utility>

std::string keep(std::string text)
{
    std::string kept = std::move(text);
    return kept;
}
"""
USE_AFTER_MOVE = """// Reads a string after moving it away.
#include <string>
#include <utility>

std::size_t moved(std::string text)
{
    std::string kept = std::move(text);
    return kept.size() + text.size();
}
"""
WIDENING_HEADER = """// Offsets a row in a frame.
#pragma once

inline const char* rowStart(const char* frame, int row, int stride)
{
    return frame + row * stride;
}
"""
INCLUDES_HEADER = '// Uses the header.\n#include "modules/rows.h"\n\nconst char* first(const char* f)\n' \
                  '{\n    return rowStart(f, 1, 2);\n}\n'
BROKEN = "// Does not parse.\nint broken(\n"


class TidyCheck(unittest.TestCase):
    def run_check(self, files, compiled=None, program=RUN_CLANG_TIDY, database=True):
        """The check over a tree of the files, its compile database holding
        the sources named in compiled (every .cpp by default)."""
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, ".clang-tidy"), "w") as out, \
                 open(os.path.join(ROOT, ".clang-tidy")) as config:
                out.write(config.read())
            planted_tree.write_tree(root, files)
            build = os.path.join(root, "build")
            os.makedirs(build)
            if compiled is None:
                compiled = [name for name in files if name.endswith(".cpp")]
            if database:
                entries = [{"directory": build, "file": os.path.join(root, name),
                            "command": f"clang++ -std=c++20 -I{root} -c {os.path.join(root, name)}"}
                           for name in compiled]
                with open(os.path.join(build, "compile_commands.json"), "w") as out:
                    json.dump(entries, out)
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed), contextlib.redirect_stderr(printed):
                return check_tidy.main(["check", program, root, build]), printed.getvalue()

    def test_a_clean_tree_passes_and_the_tests_are_not_checked(self):
        rc, printed = self.run_check({"modules/a.cpp": CLEAN, "tests/a_test.cpp": USE_AFTER_MOVE})
        self.assertEqual(rc, 0, printed)
        self.assertIn("1 files, 0 findings", printed)

    def test_a_planted_use_after_move_fails(self):
        rc, printed = self.run_check({"modules/a.cpp": CLEAN, "modules/b.cpp": USE_AFTER_MOVE})
        self.assertEqual(rc, 1, printed)
        self.assertIn("modules/b.cpp:8:", printed)
        self.assertIn("[bugprone-use-after-move]", printed)

    def test_a_widening_multiplication_in_a_header_fails_once(self):
        files = dict(planted_tree.EXTRAS_CMAKE)
        files.update({"platform/p.cpp": CLEAN, "extras/rows.h": WIDENING_HEADER.replace(
            "modules/", "extras/"), "extras/x.cpp": INCLUDES_HEADER.replace("modules/", "extras/"),
            "extras/y.cpp": INCLUDES_HEADER.replace("modules/", "extras/")})
        rc, printed = self.run_check(files)
        self.assertEqual(rc, 1, printed)
        self.assertEqual(printed.count("extras/rows.h:6:"), 1, printed)
        self.assertIn("bugprone-implicit-widening-of-multiplication-result", printed)

    def test_a_file_that_does_not_parse_fails(self):
        rc, printed = self.run_check({"modules/a.cpp": CLEAN, "modules/b.cpp": BROKEN})
        self.assertEqual(rc, 1, printed)
        self.assertIn("1 files that do not parse", printed)

    def test_a_source_missing_from_the_database_fails(self):
        rc, printed = self.run_check({"modules/a.cpp": CLEAN, "modules/b.cpp": CLEAN},
                                     compiled=["modules/a.cpp"])
        self.assertEqual(rc, 1, printed)
        self.assertIn("modules/b.cpp: not in", printed)

    def test_a_missing_tool_or_database_fails(self):
        rc, printed = self.run_check({"modules/a.cpp": CLEAN}, program="run-clang-tidy-not-there")
        self.assertEqual(rc, 2)
        self.assertIn("is not installed", printed)
        rc, printed = self.run_check({"modules/a.cpp": CLEAN}, database=False)
        self.assertEqual(rc, 2)
        self.assertIn("has no compile_commands.json", printed)
        rc, printed = self.run_check({"modules/a.cpp": CLEAN}, compiled=[])
        self.assertEqual(rc, 2)
        self.assertIn("no source file", printed)


if __name__ == "__main__":
    unittest.main()
