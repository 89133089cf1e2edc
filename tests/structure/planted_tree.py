"""Small source trees for the checkers' own tests: the planted files, the
CMake files that make their folders part of the build, and a checker's run
over such a tree."""
import contextlib
import io
import os
import tempfile

# A top-level folder the tree did not have, added to the build with a
# library of its own: every checker must read it like the others.
EXTRAS_CMAKE = {
    "CMakeLists.txt": "add_subdirectory(platform)\nadd_subdirectory(extras)\n",
    "platform/CMakeLists.txt": "add_library(platform STATIC p.cpp)\n",
    "extras/CMakeLists.txt": "file(GLOB EXTRAS_SOURCES *.cpp)\n"
                             "add_library(extras STATIC ${EXTRAS_SOURCES})\n"
                             "target_link_libraries(extras PUBLIC platform)\n",
}


def write_files(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as handle:
            handle.write(text)


def write_tree(root, files):
    """Writes the files and, unless they bring CMake files of their own, a
    root CMakeLists.txt that adds each of their top-level folders, each
    declaring one library of the files found there."""
    write_files(root, files)
    if any(os.path.basename(name) == "CMakeLists.txt" for name in files):
        return
    folders = sorted({name.split("/")[0] for name in files if "/" in name})
    cmake = {"CMakeLists.txt": "".join(f"add_subdirectory({f})\n" for f in folders)}
    for folder in folders:
        cmake[f"{folder}/CMakeLists.txt"] = (f"file(GLOB_RECURSE SOURCES *.cpp)\n"
                                             f"add_library({folder} STATIC ${{SOURCES}})\n")
    write_files(root, cmake)


def run_check(main, files):
    """A checker's main over a tree of the files (see write_tree): its exit
    code and what it printed."""
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            return main(["check", root]), printed.getvalue()
