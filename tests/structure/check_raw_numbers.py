#!/usr/bin/env python3
"""Fails when the tree's own code writes a number of the named families as a
bare literal where the name belongs: an object message number passed to
sendMessage, receiveMessage or broadcast or compared with `message`, an event
type passed to the event intake, a host callback code, raw hex in a parameter's flags or options
word, or an InterCom subject written as a text at its call site. It also fails
when it cannot look: without a single file to read.

The files read are those of the build's source folders (cmake_files.py),
less the tests.

The headers that define the names (AM_ObjectMessages.h, AM_MidiEventTypes.h,
AM_ParamFlags.h, AM_InterComSubjects.h, AM_HostCodes.h) and the tests, whose fixtures pin the
wire values on purpose, are not read.

Usage: check_raw_numbers.py <root of the tree>
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cmake_files import source_files  # noqa: E402

# Folders below those that declare a foreign binary interface in its own numbers.
FOREIGN = {"abi", "sdk"}
DEFINITIONS = {"AM_ObjectMessages.h", "AM_MidiEventTypes.h", "AM_ParamFlags.h",
               "AM_InterComSubjects.h", "AM_HostCodes.h"}
LITERAL = re.compile(r"^(0[xX][0-9a-fA-F]+|\d+)[uU]?$")

# Calls whose argument at the given position is an object message number,
# with the argument count of the object protocol (other calls of the same
# name, such as the preset library's own sendMessage, are not read).
MESSAGE_CALLS = {"sendMessage": (1, 4), "receiveMessage": (1, 4), "broadcast": (2, 5)}
# Calls whose first argument is an event type.
EVENT_CALLS = {"receiveMidiEvent": 0, "handleMidiEvent": 0, "passMidiEvent": 0,
               "queueMidiEvent": 0, "handleEvent": 0}
# Calls whose first argument is a host callback code.
HOST_CALLS = {"callHost": 0}
# Calls whose argument is a flags or options word.
FLAG_CALLS = {"withFlags": 0, "withDisplayFlags": 0}
# Calls whose argument at the given position is an InterCom subject.
SUBJECT_CALLS = {"messageToInterCom": 1, "sendInterComMessage": 1}

MESSAGE_COMPARE = re.compile(r"\bmessage\s*[!=]=\s*(0[xX][0-9a-fA-F]+|\d+)\b")
FLAG_WORD = re.compile(r"(?:\.|->)(?:flags|displayFlags)\s*(?:[&|]?=|[&|])\s*~?\(?\s*"
                       r"(0[xX][0-9a-fA-F]+)")
# A flags or options word tested or set through a name: a name that the same
# file defines as a literal is a local copy of a flag bit.
FLAG_WORD_NAME = re.compile(r"(?:\.|->)(?:flags|displayFlags)\s*(?:[&|]?=|[&|])\s*~?\(?\s*"
                            r"([A-Za-z_]\w*)\b(?!\s*[(:])")
LITERAL_CONSTANT = re.compile(r"\b(?:constexpr\s+(?:const\s+)?|const\s+)(?:u?int\d*_t|unsigned|int|auto)\s+"
                              r"([A-Za-z_]\w*)\s*=\s*(0[xX][0-9a-fA-F]+|\d+)[uU]?\s*;")
SUBJECT_COMPARE = re.compile(r"strcmp\(\s*subject\s*,\s*\"")


def strip_code(text):
    """The text with comments and the insides of string literals blanked, so
    that positions and line numbers stay as they were."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(code, start):
    """The top-level arguments of the call whose '(' is at start, with the
    offset of each, or None when the call does not close."""
    depth, args, begin = 0, [], start + 1
    for i in range(start, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append((code[begin:i], begin))
                return args
        elif c == "," and depth == 1:
            args.append((code[begin:i], begin))
            begin = i + 1
    return None


def call_findings(code, raw, calls, what, test):
    found = []
    for name, where in calls.items():
        position, count = where if isinstance(where, tuple) else (where, None)
        for match in re.finditer(r"\b" + name + r"\s*\(", code):
            args = arguments(code, match.end() - 1)
            if not args or position >= len(args) or (count and len(args) != count):
                continue
            text, offset = args[position]
            offset += len(text) - len(text.lstrip())
            # Compare the literal in the original text: subjects live in quotes.
            original = raw[offset:offset + len(text.strip())]
            if test(text.strip(), original):
                found.append((code.count("\n", 0, offset) + 1, f"{what} {original} in {name}"))
    return found


def file_findings(text):
    code = strip_code(text)
    found = []
    is_literal = lambda stripped, original: bool(LITERAL.match(stripped))
    is_hex = lambda stripped, original: stripped.lower().startswith("0x") or (
        LITERAL.match(stripped) and stripped not in ("0", "0u"))
    is_text = lambda stripped, original: original.startswith('"')
    found += call_findings(code, text, MESSAGE_CALLS, "message number", is_literal)
    found += call_findings(code, text, EVENT_CALLS, "event type", is_literal)
    found += call_findings(code, text, HOST_CALLS, "host code", is_literal)
    found += call_findings(code, text, FLAG_CALLS, "flags", is_hex)
    found += call_findings(code, text, SUBJECT_CALLS, "InterCom subject", is_text)
    for pattern, what in ((MESSAGE_COMPARE, "message number"), (FLAG_WORD, "flags")):
        for match in pattern.finditer(code):
            found.append((code.count("\n", 0, match.start()) + 1, f"{what} {match.group(1)}"))
    literals = {m.group(1): m.group(2) for m in LITERAL_CONSTANT.finditer(code)}
    for match in FLAG_WORD_NAME.finditer(code):
        name = match.group(1)
        if name in literals and literals[name] not in ("0", "0u"):
            found.append((code.count("\n", 0, match.start()) + 1,
                          f"flags {name} (a local copy of {literals[name]})"))
    for match in SUBJECT_COMPARE.finditer(code):
        found.append((code.count("\n", 0, match.start()) + 1, "InterCom subject compared as text"))
    return sorted(found)


def findings(root):
    files = [path for path in source_files(root, (".h", ".cpp"), ("tests",), FOREIGN)
             if os.path.basename(path) not in DEFINITIONS]
    found = []
    for path in sorted(files):
        with open(path, encoding="utf-8", errors="replace") as handle:
            for line, what in file_findings(handle.read()):
                found.append(f"{os.path.relpath(path, root)}:{line}: {what}")
    return files, found


def main(argv):
    if len(argv) != 2:
        print("usage: check_raw_numbers.py <root>")
        return 2
    files, found = findings(argv[1])
    if not files:
        print(f"cannot check the numbers: no source file in the folders that the CMake files "
              f"under {argv[1]} build")
        return 2
    for line in found:
        print(line)
    if found:
        print("numbers written raw: use the names of AM_ObjectMessages.h, AM_MidiEventTypes.h, "
              "AM_ParamFlags.h, AM_InterComSubjects.h and AM_HostCodes.h")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
