#!/usr/bin/env python3
"""The comment check on trees of its own: planted section numbers and
references to a document outside the code in C++ and script comments fail
it, numbers in code, plain comments and the original of a thing of the code
pass, and an empty tree fails too.

Usage: check_comment_numbers_test.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_comment_numbers  # noqa: E402
import planted_tree  # noqa: E402


class CommentNumberCheck(unittest.TestCase):
    def run_check(self, files):
        return planted_tree.run_check(check_comment_numbers.main, files)

    def test_plain_comments_and_numbers_in_code_pass(self):
        result, _ = self.run_check({
            "modules/a.cpp": "// The step is 0.125 of a beat.\nfloat f() { return g(0.125); }\n",
            "tools/b.sh": "# waits 1.5 seconds\n"})
        self.assertEqual(result, 0)

    def test_planted_section_numbers_fail(self):
        for text in ("// Held notes (4.204).\n", "int x; // as Part 4.106 says\n",
                     " * see [7.107]\n", "// § 3\n"):
            with self.subTest(text=text):
                result, printed = self.run_check({"AudioModulesFrame/a.h": text})
                self.assertEqual(result, 1)
                self.assertIn("AudioModulesFrame/a.h:1:", printed)

    def test_planted_references_to_a_document_fail(self):
        words = {"design": check_comment_numbers.OUTSIDE_NOUNS[0][1],
                 "spec": check_comment_numbers.OUTSIDE_NOUNS[1][1],
                 "original": check_comment_numbers.ORIGINAL}
        for template in ("// The sizes the {design}'s tables have.\n",
                         "int x; // as the {design} does\n",
                         " * kept as the {spec} says\n",
                         "// See the {spec}ification for the order.\n",
                         "// Drawn like the {original}.\n",
                         "// The knob turns as the {original} does.\n",
                         "// the {original}'s rounding\n"):
            text = template.format(**words)
            with self.subTest(text=text):
                result, printed = self.run_check({"AM_View/a.cpp": text})
                self.assertEqual(result, 1, printed)
                self.assertIn("AM_View/a.cpp:1:", printed)
        result, printed = self.run_check({
            "CMakeLists.txt": "add_subdirectory(platform)\n",
            # The comment sign written as chr(35), so this line holds no comment.
            "platform/CMakeLists.txt": "add_library(platform STATIC a.cpp)  " + chr(35) +
                                       " the " + words["design"] + "\n",
            "platform/a.cpp": "int a;\n"})
        self.assertEqual(result, 1, printed)

    def test_the_original_of_a_thing_of_the_code_passes(self):
        result, printed = self.run_check({
            "platform/a.h": "// The copy is checked and the original removed after it.\n"
                            "// Then the original is where it was.\n"
                            "// A line feed of the original text stays.\n"
                            "// The designs, ascending, and the designer's names.\n",
            "presets/b.cpp": "const char* t = \"like the original\"; // the copy\n"})
        self.assertEqual(result, 0, printed)

    def test_a_script_comment_fails_too(self):
        result, _ = self.run_check({"tests/c.py": "x = 1  # (" + "3.109)\n"})
        self.assertEqual(result, 1)

    def test_a_new_top_level_folder_of_the_build_is_read(self):
        files = dict(planted_tree.EXTRAS_CMAKE)
        files["platform/p.cpp"] = "// Plain.\n"
        files["extras/x.cpp"] = "// Held notes (4.204).\n"
        result, printed = self.run_check(files)
        self.assertEqual(result, 1, printed)
        self.assertIn("extras/x.cpp:1:", printed)

    def test_an_empty_tree_fails(self):
        result, printed = self.run_check({})
        self.assertEqual(result, 2)
        self.assertIn("cannot check", printed)


if __name__ == "__main__":
    unittest.main()
