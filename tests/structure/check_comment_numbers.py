#!/usr/bin/env python3
"""Fails when a comment of the tree names a section of a document by its
number (a dotted number in brackets, "Part" before a dotted number, a
section sign), or leans on a document outside the code or on another product
instead of saying what the code does and why (the nouns of OUTSIDE_NOUNS
after an article, or ORIGINAL standing alone or before a verb of behaviour
or a name of a program); and also when it cannot look: without a single
file to read. ORIGINAL that names a thing of the code (the original file,
the original text) passes.

The files read are those of the build's source folders (cmake_files.py),
the root CMakeLists.txt and the CI scripts of .ci/.

Usage: check_comment_numbers.py <root of the tree>
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cmake_files import check_main, source_files  # noqa: E402

SUFFIXES = (".h", ".cpp", ".py", ".sh", ".txt", ".cmake")
# A section number in brackets, "Part" before a dotted number, or a section sign.
NUMBER = re.compile(r"[(\[]\d\.\d{3}[)\]]|\bPart \d+\.\d|§")
# The nouns of documents outside the code: the articles before each, the
# noun, and the forms after it.
OUTSIDE_NOUNS = (("the", "design", ""), ("the|this", "spec", "(?:ification)?s?"))
# The word that stands for another product after "the".
ORIGINAL = "original"
# The verbs of behaviour and the names of programs after which ORIGINAL
# stands for another product.
ORIGINAL_FOLLOWERS = ("does|did|do|had|has|behaves|behaved|shows|showed|draws|drew|uses|used"
                      r"|works|worked|product|program|plug-?in|code|implementation|version"
                      r"|engine|editor|software|synth\w*|app\w*")
DOCUMENT = re.compile("|".join(r"\b(?:%s) %s%s\b" % noun for noun in OUTSIDE_NOUNS) + "|"
                      r"\bthe " + ORIGINAL + r"(?:'s)?(?=\s*(?:$|[.,;:)!?\"']|(?:" +
                      ORIGINAL_FOLLOWERS + r")\b))", re.I)
# Where a comment starts on a line: // in C++, # in scripts and CMake.
COMMENT_START = {".h": "//", ".cpp": "//"}


def comment_of(line, suffix):
    marker = COMMENT_START.get(suffix, "#")
    at = line.find(marker)
    if at >= 0:
        return line[at:]
    # The lines inside a block comment start with an asterisk.
    stripped = line.lstrip()
    return stripped if marker == "//" and stripped.startswith(("*", "/*")) else ""


def findings(root):
    files = source_files(root, SUFFIXES, names=("CMakeLists.txt", "run", "test"))
    for base, _, names in os.walk(os.path.join(root, ".ci")):
        files += [os.path.join(base, n) for n in names]
    if files and os.path.isfile(os.path.join(root, "CMakeLists.txt")):
        files.append(os.path.join(root, "CMakeLists.txt"))
    found = []
    for path in sorted(files):
        suffix = os.path.splitext(path)[1]
        with open(path, encoding="utf-8", errors="replace") as handle:
            for number, line in enumerate(handle, 1):
                comment = comment_of(line, suffix)
                if NUMBER.search(comment) or DOCUMENT.search(comment):
                    found.append(f"{os.path.relpath(path, root)}:{number}: {line.strip()}")
    return files, found


def main(argv):
    return check_main(argv, "check_comment_numbers.py", "comments", findings,
                      "comments name design sections by number or lean on a document outside "
                      "the code: say what the code does and why instead")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
