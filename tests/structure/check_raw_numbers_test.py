#!/usr/bin/env python3
"""The raw-number check on trees of its own: planted raw message numbers,
event types, host codes, flag words and InterCom subjects fail it, the same calls through
names pass, numbers in comments and texts and in the defining headers pass,
and an empty tree fails too.

Usage: check_raw_numbers_test.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_raw_numbers  # noqa: E402
import planted_tree  # noqa: E402


class RawNumberCheck(unittest.TestCase):
    def run_check(self, files):
        return planted_tree.run_check(check_raw_numbers.main, files)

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
            # Local copies of message numbers, raw cases and casts.
            ("presets/n.cpp", "constexpr uint32_t kReadState = 89;\n"
                              "void f(M& m) { m.sendMessage(0, kReadState, 0, nullptr); }\n"),
            ("modules/o.cpp", "namespace { const uint32_t kGate{0x50}; }\n"
                              "void f(M& m) { m.sendMessage(0, kGate, 0, nullptr); }\n"),
            ("modules/p.cpp", "#define GATE_ON 80\nvoid f(M& m) { m.broadcast(this, 0, GATE_ON, 1, 0); }\n"),
            ("modules/q.cpp", "void f(M& m) { m.sendMessage(0, static_cast<uint32_t>(89), 0, p); }\n"),
            ("modules/r.cpp", "void f(M& m) { m.sendMessage(0, uint32_t{89}, 0, p); }\n"),
            ("modules/s.cpp", "void X::receiveMessage(S* s, uint32_t message, uint32_t a, void* p)\n"
                              "{\n    switch (message)\n    {\n        case AM_Msg::kGateOn:\n"
                              "            break;\n        case 25:\n            break;\n    }\n}\n"),
            ("modules/t.cpp", "constexpr uint32_t kReset = 25;\n"
                              "void X::receiveMessage(S* s, uint32_t msg, uint32_t a, void* p)\n"
                              "{\n    switch (msg) { case kReset: break; }\n}\n"),
            ("modules/u.cpp", "void f(uint32_t message) { if (message == (uint32_t)82) on(); }\n"),
            ("modules/v.cpp", "constexpr uint32_t kNoteOn = 4;\n"
                              "void f() { man->receiveMidiEvent(kNoteOn, c, -1.0f, v, o); }\n"),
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
        result, printed = self.run_check({
            "modules/s.cpp": "void X::receiveMessage(S* s, uint32_t message, uint32_t a, void* p)\n"
                             "{\n    switch (message)\n    {\n        case AM_Msg::kGateOn:\n"
                             "            break;\n        case 25:\n            break;\n    }\n}\n",
            "presets/n.cpp": "constexpr uint32_t kReadState = 89;\n"
                             "void f(M& m) { m.sendMessage(0, kReadState, 0, nullptr); }\n"})
        self.assertIn("modules/s.cpp:7: message number 25 in a case of switch (message)", printed)
        self.assertIn("presets/n.cpp:2: message number kReadState (a local copy of 89) in "
                      "sendMessage", printed)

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
            "modules/c.cpp": (
                "void X::receiveMessage(S* s, uint32_t message, uint32_t a, void* p)\n{\n"
                "    switch (message)\n    {\n        case AM_Msg::kGateOn:\n"
                "            switch (a) { case 0: case 1: break; }\n            break;\n"
                "        case AM_ViewMsg::kLayerChanged: {\n"
                "            int k = a ? 1 : 2; switch (k) { case 2: break; }\n        }\n    }\n"
                "    if (message == static_cast<uint32_t>(AM_Msg::kReset)) reset();\n"
                "    sendMessage(0, static_cast<uint32_t>(message), a, p);\n}\n"
                "void g(uint32_t mode) { switch (mode) { case 3: break; } }\n"),
            "presets/library/AM_LibraryHost.h": (
                "namespace AM_LibraryMessage\n{\nconstexpr uint32_t kMarksChanged = 126;\n"
                "constexpr bool carriesList(uint32_t message) { return message == kMarksChanged; }\n"
                "} // namespace AM_LibraryMessage\n"),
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
