#!/usr/bin/env python3
"""Fails when a source file includes a header its folder's library does not link.

The layers come from the build itself: every folder whose CMakeLists.txt
declares a library (add_library) is one layer, and the layers it may include
are the component libraries its target_link_libraries name, followed
transitively. A file belongs to the nearest folder above it that has a
CMakeLists.txt, so subfolders (abi/, sdk/, deeper ones) belong to their
layer. Folders whose CMakeLists.txt builds only programs (tools/, bench/)
may include the layers those programs link. A source file in no such folder
is reported too, so that a new folder is never left unread. Both include forms are read; a
quoted include is resolved against the including file's folder first, then
the tree's root, an angle-bracket one against the root (anything else is a
system header).

The layer order is the order in which the build reads the folders (the
root CMakeLists.txt adds the component libraries lowest layer first, and
each added folder is read where its add_subdirectory stands). A
target_link_libraries that names a library of a folder read later runs up
that order and fails, and widens nothing: the includes it would allow are
reported too. So does a library folder that no add_subdirectory reaches.

An adapter's binary-interface declarations (its abi/ or sdk/ subfolder) are
private to it: no other folder includes them, whatever it links.

The README's layout table must name only folders that exist.

Usage: check_layering.py <root>. tests/ and build folders are not checked.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cmake_files import build_folders, commands  # noqa: E402

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
PRIVATE_SUBFOLDERS = ("abi", "sdk")
SKIPPED_TOP_FOLDERS = ("tests", "build", ".git", ".ci")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE",
                 "LINK_INTERFACE_LIBRARIES"}


class Tree:
    """The layers of a source tree, read from its CMakeLists files."""

    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.libraries = {}  # folder -> names of the libraries it declares
        self.programs = {}   # folder -> folders of its programs (tools/, bench/)
        self.links = {}      # target -> names it links
        self.link_sites = []  # (folder, line, target, linked) of every link
        self.folder_of = {}  # library name -> folder
        self.target_folder = {}  # target (library or program) -> its folder
        # Layer folder -> its place in the order the build reads the folders.
        self.order = {folder: i for i, folder in enumerate(build_folders(self.root))}
        self._read_cmake()
        self.allowed = {folder: self._reachable(folder) for folder in self.owners()}

    def _read_cmake(self):
        for folder, text in self._cmake_files():
            for name, args, line in commands(text):
                if not args or name not in ("add_library", "add_executable",
                                            "target_link_libraries"):
                    continue
                target = args[0]
                if "${" in target:
                    # Targets named in a loop (bench/): one program per folder.
                    target = f"{folder}/{target}"
                    if name == "add_library":
                        name = "add_executable"
                if name == "target_link_libraries":
                    linked = [a for a in args[1:] if a not in LINK_KEYWORDS]
                    self.links.setdefault(target, set()).update(linked)
                    if folder:
                        self.link_sites += [(folder, line, target, a) for a in linked]
                elif folder == "":
                    # The root's targets assemble the plug-in from all layers.
                    continue
                elif name == "add_library" and (len(args) < 2 or args[1] != "ALIAS"):
                    self.libraries.setdefault(folder, set()).add(target)
                    self.folder_of[target] = folder
                    self.target_folder[target] = folder
                elif name == "add_executable":
                    self.programs.setdefault(folder, set()).add(target)
                    self.target_folder[target] = folder

    def runs_up(self, target, linked, folder):
        """True when target (whose link stands in folder) links a library of
        a layer that the build reads after target's own: a link up the
        layer order."""
        own = self.target_folder.get(target, folder)
        other = self.folder_of.get(linked)
        if other is None or other == own or own not in self.order or other not in self.order:
            return False
        return self.order[other] > self.order[own]

    def upward_links(self):
        """(CMakeLists file, line, message) of every link up the layer order,
        and of every library folder that the build never reads."""
        found = []
        for folder, line, target, linked in self.link_sites:
            if self.runs_up(target, linked, folder):
                own = self.target_folder.get(target, folder)
                found.append((f"{folder}/CMakeLists.txt", line,
                              f"{target} links {linked} of {self.folder_of[linked]}/, a layer "
                              f"above {own}/ (the build reads it later)"))
        for folder in sorted(self.libraries):
            if folder not in self.order:
                found.append((f"{folder}/CMakeLists.txt", 0,
                              "declares a library, but no add_subdirectory of the build "
                              "reaches this folder"))
        return found

    def _cmake_files(self):
        for path, dirs, files in os.walk(self.root):
            rel = os.path.relpath(path, self.root)
            rel = "" if rel == "." else rel
            if rel.split(os.sep)[0] in SKIPPED_TOP_FOLDERS:
                dirs[:] = []
                continue
            dirs.sort()
            if "CMakeLists.txt" in files:
                with open(os.path.join(path, "CMakeLists.txt"), encoding="utf-8") as handle:
                    yield rel.replace(os.sep, "/"), handle.read()

    def owners(self):
        """Folders that own the files below them: layers and program folders."""
        return set(self.libraries) | set(self.programs)

    def _reachable(self, folder):
        """Layer folders that files of folder may include: its own and those of
        every component library its targets link, followed transitively. A
        link up the layer order widens nothing: it is reported itself."""
        seen = set()
        pending = list(self.libraries.get(folder, ())) + list(self.programs.get(folder, ()))
        while pending:
            target = pending.pop()
            for linked in self.links.get(target, ()):
                if (linked in self.folder_of and linked not in seen
                        and not self.runs_up(target, linked, folder)):
                    seen.add(linked)
                    pending.append(linked)
        reached = {self.folder_of[t] for t in seen}
        if folder in self.libraries:
            reached.add(folder)
        return reached

    def owner_of(self, rel_path):
        """The owning folder of a file (relative to the root), or None."""
        folder = os.path.dirname(rel_path)
        while True:
            if folder in self.libraries or folder in self.programs:
                return folder
            if not folder:
                return None
            folder = os.path.dirname(folder)

    def private_owner(self, rel_path, owner):
        """The layer whose abi/ or sdk/ holds the file, or None."""
        if owner not in self.libraries:
            return None
        inside = rel_path[len(owner) + 1:] if owner else rel_path
        return owner if inside.split("/")[0] in PRIVATE_SUBFOLDERS and "/" in inside else None

    def resolve(self, including, kind, target):
        """The included file relative to the root, or None for a system header."""
        candidates = []
        if kind == '"':
            candidates.append(os.path.join(os.path.dirname(including), target))
        candidates.append(target)
        for candidate in candidates:
            path = os.path.normpath(os.path.join(self.root, candidate))
            if os.path.isfile(path) and path.startswith(self.root + os.sep):
                return os.path.relpath(path, self.root).replace(os.sep, "/")
        return None

    def sources(self):
        for path, dirs, files in os.walk(self.root):
            rel = os.path.relpath(path, self.root)
            if rel != "." and rel.split(os.sep)[0] in SKIPPED_TOP_FOLDERS:
                dirs[:] = []
                continue
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.normpath(os.path.join(rel, name)).replace(os.sep, "/")

    def violations(self):
        """(file, line, message) of every include that crosses the layers."""
        found = []
        for rel in self.sources():
            owner = self.owner_of(rel)
            if owner is None:
                if "/" in rel:
                    found.append((rel, 0, "belongs to no folder whose CMakeLists.txt builds it"))
                continue
            with open(os.path.join(self.root, rel), encoding="utf-8", errors="replace") as handle:
                for number, line in enumerate(handle, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = self.resolve(rel, match.group(1), match.group(2))
                    other = self.owner_of(included) if included else None
                    if other is None or other not in self.libraries:
                        continue
                    shown = match.group(1) + match.group(2) + {'"': '"', "<": ">"}[match.group(1)]
                    private = self.private_owner(included, other)
                    if other not in self.allowed[owner]:
                        found.append((rel, number, f"includes {shown} of {other}/, which "
                                      f"{owner or 'the root'}/ does not link"))
                    elif private and private != owner:
                        found.append((rel, number, f"includes {shown}, private to {private}/"))
        return found


def layout_table_folders(readme_text):
    """The folders that the README's layout table names."""
    folders = []
    in_layout = False
    for line in readme_text.splitlines():
        if line.startswith("## "):
            in_layout = line.strip() == "## Layout"
            continue
        if in_layout and line.startswith("|"):
            first_cell = line.split("|")[1]
            folders += re.findall(r"`([^`]+/)`", first_cell)
    return folders


def missing_layout_folders(root):
    path = os.path.join(root, "README.md")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as handle:
        folders = layout_table_folders(handle.read())
    return [f for f in folders if not os.path.isdir(os.path.join(root, f))]


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check_layering.py <root of the tree>")
        return 2
    tree = Tree(argv[1])
    if not tree.libraries:
        print(f"no library found in the CMakeLists files under {tree.root}: nothing to check")
        return 2
    failures = [f"{rel}:{number}: {message}" if number else f"{rel}: {message}"
                for rel, number, message in tree.upward_links() + tree.violations()]
    failures += [f"README.md: the layout table names {folder}, which does not exist"
                 for folder in missing_layout_folders(tree.root)]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
