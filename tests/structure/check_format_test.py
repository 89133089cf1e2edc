#!/usr/bin/env python3
"""The format check on files of its own: a planted misformatted file fails it,
a formatted one passes, and a missing tool or an empty tree fails it too.

Usage: check_format_test.py <clang-format program>
"""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_format  # noqa: E402
import planted_tree  # noqa: E402

CLANG_FORMAT = sys.argv.pop(1) if len(sys.argv) > 1 else "clang-format"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FORMATTED = "// One sentence.\nint answer()\n{\n    return 42;\n}\n"
MISFORMATTED = "// One sentence.\nint answer() { return   42; }\n"


class FormatCheck(unittest.TestCase):
    def run_check(self, text, program=CLANG_FORMAT, files=None):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, ".clang-format"), "w") as out, \
                 open(os.path.join(ROOT, ".clang-format")) as style:
                out.write(style.read())
            if files is None:
                files = {"modules/a.cpp": text} if text is not None else {}
            planted_tree.write_tree(root, files)
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed), contextlib.redirect_stderr(printed):
                return check_format.main(["check", program, root]), printed.getvalue()

    def test_a_formatted_file_passes(self):
        self.assertEqual(self.run_check(FORMATTED)[0], 0)

    def test_a_planted_misformatted_file_fails(self):
        rc, _ = self.run_check(MISFORMATTED)
        self.assertNotEqual(rc, 0)

    def test_a_new_top_level_folder_of_the_build_is_read(self):
        files = dict(planted_tree.EXTRAS_CMAKE)
        files["platform/p.cpp"] = FORMATTED
        files["extras/x.cpp"] = MISFORMATTED
        # Only the new folder's file is misformatted.
        self.assertNotEqual(self.run_check(None, files=files)[0], 0)

    def test_a_missing_tool_fails(self):
        rc, printed = self.run_check(FORMATTED, program="clang-format-that-is-not-there")
        self.assertEqual(rc, 2)
        self.assertIn("is not installed", printed)

    def test_a_tree_without_sources_fails(self):
        rc, printed = self.run_check(None)
        self.assertEqual(rc, 2)
        self.assertIn("no source file", printed)


if __name__ == "__main__":
    unittest.main()
