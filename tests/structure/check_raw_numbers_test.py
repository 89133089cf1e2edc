#!/usr/bin/env python3
"""The raw-number check on trees of its own: planted raw message numbers,
event types, host codes, flag words and InterCom subjects fail it, the same calls through
names pass, numbers in comments and texts and in the defining headers pass,
and an empty tree fails too.

Usage: check_raw_numbers_test.py
"""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_raw_numbers  # noqa: E402
import planted_tree  # noqa: E402


class RawNumberCheck(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as root:
            planted_tree.write_tree(root, files)
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed):
                return check_raw_numbers.main(["check", root]), printed.getvalue()

    def test_planted_raw_numbers_fail(self):
        planted = [
            ("presets/a.cpp", "void f(M& m) { m.sendMessage(0, 89, 0, nullptr); }\n"),
            ("modules/b.cpp", "void f(O* o) {\n    o->receiveMessage(nullptr,\n"
                              "                      0x50, 1, p);\n}\n"),
            ("AudioModulesFrame/c.cpp", "void f() { host.broadcast(this, 0, 33, 25, 0); }\n"),
            ("ObjectLibrary/d.cpp", "void X::receiveMessage(S* s, uint32_t message, uint32_t a,"
                                    " void* p) { if (message == 82) on(); }\n"),
            ("AM_VST/common/e.cpp", "void f() { man->receiveMidiEvent(4, c, -1.0f, v, o); }\n"),
            ("modules/f.cpp", "auto r = AM_paramRow(\"Cut\", \"Cutoff\", kFloat, 0, 1, 0)"
                              ".withFlags(0xf);\n"),
            ("presets/g.cpp", "bool h(const ParamInfo& info) { return info.flags & 0x8000; }\n"),
            ("AM_View/h.cpp", "void f(ParamInfo* info) { info->flags |= 0x800; }\n"),
            ("modules/i.cpp", "auto r = row.withDisplayFlags(8);\n"),
            ("AM_View/m.cpp", "constexpr uint32_t kNoHint = 0x100;\n"
                              "bool f(const ParamInfo* p) { return (p->flags & kNoHint) == 0; }\n"),
            ("presets/l.cpp", "void f(P& patch) { patch.callHost(1, id); }\n"),
            ("AudioModulesFrame/j.cpp", "void f() { messageToInterCom(\"ViewMan\", \"COM_X\", b); }\n"),
            ("ObjectLibrary/k.cpp", "bool f(const char* subject) {\n"
                                    "    return std::strcmp(subject, \"ADD_MIDI_ASSIGN\") == 0; }\n"),
        ]
        for name, text in planted:
            with self.subTest(file=name):
                result, printed = self.run_check({name: text})
                self.assertEqual(result, 1, printed)
                self.assertIn(name + ":", printed)

    def test_the_reported_line_is_the_argument_line(self):
        result, printed = self.run_check({
            "modules/b.cpp": "void f(O* o) {\n    o->receiveMessage(nullptr,\n"
                             "                      81, 1, p);\n}\n"})
        self.assertEqual(result, 1)
        self.assertIn("modules/b.cpp:3: message number 81 in receiveMessage", printed)

    def test_names_comments_texts_and_definitions_pass(self):
        result, printed = self.run_check({
            "presets/a.cpp": (
                "// sends message 89 (0x59) after the load\n"
                "void f(M& m) { m.sendMessage(0, AM_Msg::kStateRead, 0, nullptr); }\n"
                "void g(O* o, uint32_t n) { o->receiveMessage(this, n, AM_Msg::kAnswerBack, p); }\n"
                "void h() { log(\"sendMessage(0, 89, 0)\"); }\n"
                "void k() { sendMessage(AM_LibraryMessage::kMarksChanged, 0, this); }\n"),
            "modules/b.cpp": (
                "auto r = AM_paramRow(\"C\", \"C\", kFloat, 0, 1, 0)"
                ".withFlags(AM_ParamFlag::kSmoothControl).withFlags(0);\n"
                "void f() { man->receiveMidiEvent(AM_MidiEventType::kNote, 0, k, v, 0); }\n"
                "void g(Info* i) { i->flags = (i->flags & ~AM_ParamFlag::kLocked); }\n"
                "constexpr uint32_t kNoHint = AM_ParamFlag::kHidden;\n"
                "bool h(const ParamInfo* p) { return (p->flags & kNoHint) == 0; }\n"
                "void k() { messageToInterCom(kViewMan, AM_InterComSubject::kLatencyEmergency,"
                " \"reset\"); }\n"),
            "AudioModulesFrame/framework/AM_ObjectMessages.h": (
                "constexpr uint32_t kStateRead = 89; // sendMessage(0, 89, ...)\n"),
            "AM_VST/common/abi/AM_VST2_ABI.h": "void f() { e->receiveMidiEvent(4, 0, 0, 0, 0); }\n",
            "tests/AudioModulesFrame/x_test.cpp": "void f() { o.sendMessage(0, 77, 5, &p); }\n",
        })
        self.assertEqual(result, 0, printed)

    def test_a_new_top_level_folder_of_the_build_is_read(self):
        files = dict(planted_tree.EXTRAS_CMAKE)
        files["platform/p.cpp"] = "void f(M& m) { m.sendMessage(0, AM_Msg::kStateRead, 0, p); }\n"
        files["extras/x.cpp"] = "void f(M& m) { m.sendMessage(0, 89, 0, nullptr); }\n"
        result, printed = self.run_check(files)
        self.assertEqual(result, 1, printed)
        self.assertIn("extras/x.cpp:1: message number 89", printed)

    def test_an_empty_tree_fails(self):
        result, printed = self.run_check({})
        self.assertEqual(result, 2)
        self.assertIn("cannot check", printed)


if __name__ == "__main__":
    unittest.main()
