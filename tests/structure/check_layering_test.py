#!/usr/bin/env python3
"""The layering check on a small tree of its own: the violations planted there
must each be reported, and the allowed includes beside them must not."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

# A tree shaped like ours: folder -> its CMakeLists.txt.
CMAKE = {
    "": "add_subdirectory(platform)\nadd_subdirectory(AudioModulesFrame/foundation)\n"
        "add_subdirectory(AudioModulesFrame/engine)\nadd_subdirectory(modules)\n"
        "add_subdirectory(presets)\nadd_subdirectory(AM_VST/common)\nadd_subdirectory(AM_VST3)\n"
        "add_subdirectory(AM_AAX)\nadd_subdirectory(tools)\n"
        "if(BENCH)\n  add_subdirectory(bench)\nendif()\n"
        "add_library(Plugin SHARED platform/lib.cpp)\n"
        "target_link_libraries(Plugin PRIVATE AM_AAX AM_VST3)\n",
    "platform": "add_library(platform STATIC a.cpp)\n",
    "AudioModulesFrame/foundation": "add_library(AM_STD STATIC a.cpp)\n"
                                    "target_link_libraries(AM_STD PUBLIC platform fmt::fmt\n"
                                    "  PRIVATE Threads::Threads) # presets is above\n",
    "AudioModulesFrame/engine": "add_library(AudioModulesFrame STATIC a.cpp)\n"
                                "target_link_libraries(AudioModulesFrame PUBLIC AM_STD)\n",
    "modules": "add_library(modules STATIC a.cpp)\n"
               "target_link_libraries(modules PUBLIC AudioModulesFrame)\n",
    "presets": "if(X)\n  add_library(presets STATIC a.cpp)\n"
               "  target_link_libraries(presets PUBLIC modules)\nelse()\n"
               "  add_library(presets INTERFACE)\nendif()\n",
    "AM_VST/common": "add_library(AM_VST STATIC a.cpp)\n"
                     "target_link_libraries(AM_VST PUBLIC presets)\n",
    "AM_VST3": "add_library(AM_VST3 STATIC a.cpp)\n"
               "target_link_libraries(AM_VST3 PUBLIC presets AM_VST)\n",
    "AM_AAX": "add_library(AM_AAX STATIC a.cpp)\n"
              "target_link_libraries(AM_AAX PUBLIC presets AM_VST)\n",
    "tools": "add_executable(host host/host.cpp)\n"
             "target_link_libraries(host PRIVATE ${CMAKE_DL_LIBS})\n",
    "bench": "foreach(name a b)\n  add_executable(${name} ${name}.cpp)\n"
             "  target_link_libraries(${name} PRIVATE presets)\nendforeach()\n",
}

# file -> its text. Lines marked "bad" must be reported, the others not.
SOURCES = {
    "platform/p.h": "",
    "AudioModulesFrame/foundation/f.h": '#include <presets/s.h> // bad: angle-bracket upward\n'
                                        '#include "platform/p.h"\n#include <vector>\n',
    "AudioModulesFrame/foundation/f.cpp": '#include "f.h"\n'
                                          '#include "../engine/e.h" // bad: relative upward\n',
    "AudioModulesFrame/engine/e.h": '#include "AudioModulesFrame/foundation/f.h"\n',
    "modules/deep/er/d.cpp": '#include "AM_VST/common/v.h" // bad: deep subfolder\n'
                             '#include "AudioModulesFrame/engine/e.h"\n',
    "presets/s.h": "",
    "presets/s.cpp": '#include "AM_VST3/abi/types.h" // bad: an adapter\'s abi\n'
                     '#include "modules/deep/er/d.cpp"\n',
    "AM_VST/common/v.h": '#include "abi/vst2.h"\n#include "presets/s.h"\n',
    "AM_VST/common/abi/vst2.h": "",
    "AM_VST3/abi/types.h": "",
    "AM_VST3/sdk/more/x.h": '#include "../../abi/types.h"\n',
    "AM_VST3/three.cpp": '#include "AM_AAX/aax.h" // bad: another adapter\n'
                         '#include "AM_VST/common/v.h"\n#include "abi/types.h"\n'
                         '#include "AM_VST/common/abi/vst2.h" // bad: private to AM_VST/common\n',
    "AM_AAX/aax.h": '#include <AM_VST3/three.cpp> // bad: another adapter\n'
                    '#include "AM_VST/common/v.h"\n',
    "tools/host/host.cpp": '#include "AM_VST/common/abi/vst2.h" // bad: a host\n'
                           '#include "tools/host/own.h"\n',
    "tools/host/own.h": "",
    "tests/AM_VST3/t.cpp": '#include "AM_VST3/abi/types.h"\n',
    "bench/a.cpp": '#include "presets/s.h"\n#include "AM_VST3/three.cpp" // bad: not linked\n',
    "stray/lost.cpp": "// bad: in no folder that CMake builds\n",
}

README = """# Tree

## Layout

| folder | holds |
|---|---|
| `platform/` | services |
| `presets/`, `presetdb/` | presets |
| `AM_View/Controls/` | controls |

## Other

| `notes/` | not the layout table |
"""


def expected_bad_lines():
    """(file, line) of each planted violation; line 0 for a whole file."""
    return {(path, 0 if path.startswith("stray/") else number)
            for path, text in SOURCES.items()
            for number, line in enumerate(text.splitlines(), 1) if "// bad" in line}


def write_tree(root, cmake):
    for folder, text in cmake.items():
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        with open(os.path.join(root, folder, "CMakeLists.txt"), "w") as handle:
            handle.write(text)
    for path, text in SOURCES.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as handle:
            handle.write(text)
    with open(os.path.join(root, "README.md"), "w") as handle:
        handle.write(README)


# Links up the layer order, planted beside the tree above: each must be
# reported at its line, and must not make the includes it would allow legal.
UPWARD = dict(CMAKE)
UPWARD["modules"] = CMAKE["modules"] + "target_link_libraries(modules\n  PRIVATE AM_VST)\n"
UPWARD["platform"] = CMAKE["platform"] + ("if(X)\n  target_link_libraries(platform PUBLIC "
                                          "AM_STD)\nendif()\n")
UPWARD["lost"] = "add_library(lost STATIC a.cpp)\ntarget_link_libraries(lost PUBLIC presets)\n"


class PlantedTree(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        write_tree(self.scratch.name, CMAKE)
        self.tree = check_layering.Tree(self.scratch.name)

    def tearDown(self):
        self.scratch.cleanup()

    def test_every_planted_violation_and_nothing_else_is_reported(self):
        reported = {(path, number) for path, number, _ in self.tree.violations()}
        self.assertEqual(reported, expected_bad_lines())

    def test_the_layers_follow_the_link_graph_transitively(self):
        allowed = self.tree.allowed
        self.assertEqual(allowed["platform"], {"platform"})
        self.assertIn("AudioModulesFrame/foundation", allowed["presets"])
        self.assertIn("AM_VST/common", allowed["AM_VST3"])
        self.assertNotIn("AM_AAX", allowed["AM_VST3"])
        self.assertNotIn("AM_VST3", allowed["AM_AAX"])
        self.assertEqual(allowed["tools"], set())
        self.assertIn("presets", allowed["bench"])
        self.assertNotIn("AM_VST3", allowed["bench"])
        self.assertNotIn("", allowed)

    def test_messages_name_the_include_and_the_reason(self):
        messages = {(path, number): text for path, number, text in self.tree.violations()}
        self.assertEqual(messages[("AM_VST3/three.cpp", 1)],
                         'includes "AM_AAX/aax.h" of AM_AAX/, which AM_VST3/ does not link')
        self.assertEqual(messages[("AM_VST3/three.cpp", 4)],
                         'includes "AM_VST/common/abi/vst2.h", private to AM_VST/common/')
        self.assertIn("<presets/s.h>", messages[("AudioModulesFrame/foundation/f.h", 1)])

    def test_a_tree_without_upward_links_has_none_reported(self):
        self.assertEqual(self.tree.upward_links(), [])

    def test_planted_upward_links_fail_and_allow_no_include(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, UPWARD)
            tree = check_layering.Tree(root)
            links = {(path, number): text for path, number, text in tree.upward_links()}
            self.assertEqual(set(links), {("modules/CMakeLists.txt", 3),
                                          ("platform/CMakeLists.txt", 3),
                                          ("lost/CMakeLists.txt", 0)})
            self.assertEqual(links[("modules/CMakeLists.txt", 3)],
                             "modules links AM_VST of AM_VST/common/, a layer above modules/ "
                             "(the build reads it later)")
            self.assertNotIn("AM_VST/common", tree.allowed["modules"])
            reported = {(path, number) for path, number, _ in tree.violations()}
            self.assertIn(("modules/deep/er/d.cpp", 1), reported)
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed):
                self.assertEqual(check_layering.main(["check", root]), 1)
            self.assertIn("modules/CMakeLists.txt:3: modules links AM_VST", printed.getvalue())

    def test_the_layout_table_may_name_only_existing_folders(self):
        self.assertEqual(check_layering.missing_layout_folders(self.scratch.name),
                         ["presetdb/", "AM_View/Controls/"])

    def test_main_fails_on_the_planted_tree_and_without_cmake_files(self):
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            self.assertEqual(check_layering.main(["check", self.scratch.name]), 1)
            with tempfile.TemporaryDirectory() as empty:
                self.assertEqual(check_layering.main(["check", empty]), 2)
        self.assertIn("presets/s.cpp:1: includes", printed.getvalue())
        self.assertIn("nothing to check", printed.getvalue())


if __name__ == "__main__":
    unittest.main()
