"""The tree's CMake files as the structural checks read them: the commands
that declare targets, link them and add folders, and the one list of source
folders that every check reads.

The source folders are taken from the build: starting at the root
CMakeLists.txt, every add_subdirectory is followed (whatever option guards it,
so that the folders built only on request, such as the benchmarks and the
fuzz targets, are read too), and the top-level folder of every target's
sources is one source folder. A source named through a variable counts as a
file of the folder whose CMakeLists.txt declares the target.
"""
import os
import re

COMMAND = re.compile(r"\b(add_library|add_executable|target_link_libraries|target_sources"
                     r"|add_subdirectory)\s*\(", re.I)
TARGET_COMMANDS = {"add_library", "add_executable", "target_sources"}
# Words of add_library, add_executable and target_sources that are no sources.
NOT_SOURCES = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "ALIAS", "IMPORTED",
               "GLOBAL", "WIN32", "MACOSX_BUNDLE", "EXCLUDE_FROM_ALL", "PUBLIC", "PRIVATE",
               "FILE_SET", "TYPE", "BASE_DIRS", "FILES", "HEADERS", "CXX_MODULES"}
ROOT_VARIABLES = ("${PROJECT_SOURCE_DIR}", "${CMAKE_SOURCE_DIR}")


def strip_comments(text):
    """The CMake text without its # comments (quoted strings kept), line by line."""
    out = []
    for line in text.splitlines():
        quoted = False
        cut = len(line)
        for i, ch in enumerate(line):
            if ch == '"':
                quoted = not quoted
            elif ch == "#" and not quoted:
                cut = i
                break
        out.append(line[:cut])
    return "\n".join(out)


def commands(text):
    """(name, [arguments], line) of the target, link and folder commands of a
    CMakeLists text, in the order they stand."""
    text = strip_comments(text)
    for match in COMMAND.finditer(text):
        depth = 1
        i = match.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield (match.group(1).lower(), text[match.end():i - 1].split(),
               text.count("\n", 0, match.start()) + 1)


def read_cmake(root, folder):
    """The text of folder's CMakeLists.txt (folder relative to root), or None."""
    path = os.path.join(root, folder, "CMakeLists.txt")
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as handle:
        return handle.read()


def build_folders(root):
    """The folders whose CMakeLists.txt the build reads, relative to root, in
    the order CMake reads them (the root "" first; each folder added is read
    where its add_subdirectory stands)."""
    order = []

    def visit(folder):
        if folder in order:
            return
        text = read_cmake(root, folder)
        if text is None:
            return
        order.append(folder)
        for name, args, _ in commands(text):
            if name != "add_subdirectory" or not args or "${" in args[0]:
                continue
            visit(os.path.normpath(os.path.join(folder, args[0].strip('"'))).replace(os.sep, "/"))

    visit("")
    return order


def _source_path(folder, source):
    """A source argument as a path relative to the root, or None where a
    variable stands for it."""
    source = source.strip('"')
    for variable in ROOT_VARIABLES:
        if source.startswith(variable + "/"):
            return os.path.normpath(source[len(variable) + 1:]).replace(os.sep, "/")
    if source.startswith("${CMAKE_CURRENT_SOURCE_DIR}/"):
        source = source[len("${CMAKE_CURRENT_SOURCE_DIR}/"):]
    if "${" in source or "$<" in source or os.path.isabs(source):
        return None
    return os.path.normpath(os.path.join(folder, source)).replace(os.sep, "/")


def source_folders(root):
    """The top-level folders that hold the sources of the build's targets,
    sorted; empty when the root has no CMakeLists.txt."""
    found = set()
    for folder in build_folders(root):
        for name, args, _ in commands(read_cmake(root, folder)):
            if name not in TARGET_COMMANDS or len(args) < 2 or "ALIAS" in args[1:2]:
                continue
            declares = False
            for source in args[1:]:
                if source in NOT_SOURCES:
                    continue
                path = _source_path(folder, source)
                if path is None:
                    declares = True
                elif not path.startswith(".."):
                    found.add(path.split("/")[0])
            # A target declared in a folder without literal sources: its
            # sources are that folder's files.
            if (declares or name == "add_library") and folder:
                found.add(folder.split("/")[0])
    return sorted(f for f in found if f and f != ".")


def source_files(root, suffixes, skip_folders=(), skip_subfolders=(), names=()):
    """The files with one of the suffixes (or one of the names) under the
    source folders, minus the
    top-level folders in skip_folders and any subfolder named in
    skip_subfolders; sorted, as paths that start with root."""
    files = []
    for folder in source_folders(root):
        if folder in skip_folders:
            continue
        for base, dirs, found in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d not in skip_subfolders)
            files += [os.path.join(base, n) for n in found if n.endswith(suffixes) or n in names]
    return sorted(files)


def check_main(argv, script, subject, findings, advice):
    """The main of a check over the source files: findings(root) answers the
    files read and the lines found. Exit code 2 for bad usage or without a
    single file to read (the check could not look), 1 with the lines found
    and the advice printed, 0 when nothing was found."""
    if len(argv) != 2:
        print(f"usage: {script} <root>")
        return 2
    files, found = findings(argv[1])
    if not files:
        print(f"cannot check the {subject}: no source file in the folders that the CMake files "
              f"under {argv[1]} build")
        return 2
    for line in found:
        print(line)
    if found:
        print(advice)
        return 1
    return 0
