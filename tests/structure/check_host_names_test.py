#!/usr/bin/env python3
"""The host-name check on trees of its own: planted comparisons of a host's
name with a text fail it, the table's own comparisons, rules asked through
the table, names passed on or logged and comparisons in comments and tests
pass, and an empty tree fails too.

Usage: check_host_names_test.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_host_names  # noqa: E402
import planted_tree  # noqa: E402


class HostNameCheck(unittest.TestCase):
    def run_check(self, files):
        return planted_tree.run_check(check_host_names.main, files)

    def test_planted_comparisons_fail(self):
        planted = [
            "void E::size() {\n    const bool orion =\n        engine && std::strcmp("
            "engine->getHostName(), \"Orion\") == 0;\n}\n",
            "void f(M* m) {\n    const char* host = m->getHostName();\n"
            "    if (strcmp(host, \"Live\") == 0)\n        g();\n}\n",
            "bool f() { return std::string(hostName) == \"Reaper\"; }\n",
            "bool f(M* m) {\n    std::string name(m->getHostName());\n"
            "    return name == \"Reaper\";\n}\n",
            "bool f(M& m) { return \"Bitwig\" != std::string(m.getHostName()); }\n",
            "bool f() { return hostApplicationName.find(\"cubase\") != std::string::npos; }\n",
            "void f() {\n    char name[64];\n    getHostProductString(name);\n"
            "    if (!strncmp(name, \"Cuba\", 4))\n        g();\n}\n",
            "bool f(M* m) {\n    return std::string_view(m->getHostName())"
            ".starts_with(\"Nuen\");\n}\n",
            "bool f(M* m) { return AM_STD::equalNoCase(m->getHostName(), \"cakewalk\"); }\n",
        ]
        for text in planted:
            with self.subTest(text=text):
                result, printed = self.run_check({"AM_VST/common/a.cpp": text})
                self.assertEqual(result, 1, printed)
                self.assertIn("AM_VST/common/a.cpp:", printed)

    def test_the_line_of_the_comparison_is_named(self):
        result, printed = self.run_check({"AM_VST/common/a.cpp": "void f() {\n}\nbool g() {\n"
                                          "    return hostName == \"Live\";\n}\n"})
        self.assertEqual(result, 1)
        self.assertIn("AM_VST/common/a.cpp:4:", printed)

    def test_the_table_rules_asked_and_names_passed_on_pass(self):
        result, printed = self.run_check({
            "AudioModulesFrame/framework/AM_HostRules.cpp":
                "bool matches(const Row& row, const char* hostName)\n"
                "{ return std::strcmp(hostName, row.text) == 0 || hostName == \"Live\"; }\n",
            "AM_VST/common/b.cpp":
                "void f(M* m) {\n"
                "    if (AM_HostRules::applies(Rule::ChunkAlwaysInSong, m->getHostName()))\n"
                "        g();\n"
                "    m->setHostName(\"Pro Tools\");\n"
                "    AM_STD::log(\"Hostname: '%s'\", m->getHostName());\n"
                "    if (strcmp(AM_STD::log(k), \"Orion\") == 0)\n"
                "        g();\n"
                "    if (strcmp(label, \"Orion\") == 0 && hostName[0] != 0)\n"
                "        g();\n"
                "    // strcmp(m->getHostName(), \"Orion\") once stood here\n"
                "    AM_STD::log(\"hostName == 'Orion'\");\n"
                "}\n",
            "tests/c_test.cpp": "bool t(M* m) { return strcmp(m->getHostName(), \"Orion\"); }\n",
        })
        self.assertEqual(result, 0, printed)

    def test_a_new_top_level_folder_of_the_build_is_read(self):
        files = dict(planted_tree.EXTRAS_CMAKE)
        files["platform/p.cpp"] = "int p;\n"
        files["extras/x.cpp"] = "bool f() { return hostName == \"Orion\"; }\n"
        result, printed = self.run_check(files)
        self.assertEqual(result, 1, printed)
        self.assertIn("extras/x.cpp:1:", printed)

    def test_an_empty_tree_fails(self):
        result, printed = self.run_check({})
        self.assertEqual(result, 2)
        self.assertIn("cannot check", printed)


if __name__ == "__main__":
    unittest.main()
