#!/usr/bin/env python3
"""Fails when the tree's own code writes a number of the named families as a
bare literal where the name belongs: an object message number passed to
sendMessage, receiveMessage or broadcast, compared with the message parameter
or written in a case of a switch on it, an event type passed to the event
intake, a host callback code, raw hex in a parameter's flags or options word,
or an InterCom subject written as a text at its call site. A number
in a cast is as raw as a bare one, and so is a local copy: a name that the
same file defines as a literal (a constant or a #define; a header's named
namespace is that layer's own table of names). It also fails when it cannot
look: without a single file to read.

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
from cmake_files import check_main, source_files  # noqa: E402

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

# A message number compared with the message parameter of receiveMessage.
MESSAGE_COMPARE = r"\b{name}\s*[!=]=\s*"
MESSAGE_SWITCH = r"\bswitch\s*\(\s*{name}\s*\)\s*\{{"
# The name of receiveMessage's message parameter, where the file defines one.
MESSAGE_PARAMETER = re.compile(r"\breceiveMessage\s*\([^,()]*,\s*(?:const\s+)?u?int32_t\s+"
                               r"([A-Za-z_]\w*)")
# A cast around a number or a name: static_cast<T>(x), (T)x, T(x), T{x}.
INTEGER_TYPE = r"(?:const\s+)?(?:std::)?(?:u?int\d*_t|unsigned(?:\s+int)?|int|long|size_t)"
C_CAST = r"\(\s*" + INTEGER_TYPE + r"\s*\)"
CAST = re.compile(r"^(?:static_cast\s*<[^<>]*>\s*\((?P<a>.*)\)|" + C_CAST + r"\s*(?P<b>.*)|"
                  + INTEGER_TYPE + r"\s*[({](?P<c>.*)[)}]|\((?P<d>.*)\))$", re.S)
FLAG_WORD = re.compile(r"(?:\.|->)(?:flags|displayFlags)\s*(?:[&|]?=|[&|])\s*~?\(?\s*"
                       r"(0[xX][0-9a-fA-F]+)")
# A flags or options word tested or set through a name: a name that the same
# file defines as a literal is a local copy of a flag bit.
FLAG_WORD_NAME = re.compile(r"(?:\.|->)(?:flags|displayFlags)\s*(?:[&|]?=|[&|])\s*~?\(?\s*"
                            r"([A-Za-z_]\w*)\b(?!\s*[(:])")
LITERAL_CONSTANT = re.compile(r"\b(?:constexpr\s+(?:const\s+)?|const\s+)(?:u?int\d*_t|unsigned|int|auto)\s+"
                              r"([A-Za-z_]\w*)\s*(?:=\s*([^;{}]+?)|\{([^;{}]+)\})\s*;")
DEFINE_CONSTANT = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)[ \t]+([^\n]+?)[ \t]*$", re.M)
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


def bare(text):
    """The number or name inside the casts and brackets around it."""
    text = text.strip()
    while True:
        match = CAST.match(text)
        if not match:
            return text
        text = next(g for g in match.groups() if g is not None).strip()


def named_namespaces(code):
    """(start, end) of the bodies of the named namespaces of the code."""
    spans, stack = [], []
    for match in re.finditer(r"\bnamespace\s+([A-Za-z_][\w:]*)\s*\{|[{}]", code):
        if match.group(0) == "}":
            if stack:
                start = stack.pop()
                if start is not None:
                    spans.append((start, match.start()))
        else:
            stack.append(match.end() if match.group(0) != "{" else None)
    return spans


def local_literals(code, header):
    """Names that the file itself defines as a literal number (a local copy
    of a named number), with their values. What a header defines in a named
    namespace is that layer's own table of names, not a copy."""
    spans = named_namespaces(code) if header else []
    inside = lambda at: any(start <= at < end for start, end in spans)
    literals = {}
    for match in LITERAL_CONSTANT.finditer(code):
        if not inside(match.start()):
            literals[match.group(1)] = bare(match.group(2) or match.group(3))
    for match in DEFINE_CONSTANT.finditer(code):
        literals[match.group(1)] = bare(match.group(2))
    return {name: value for name, value in literals.items() if LITERAL.match(value)}


def raw_number(text, literals):
    """How a number argument is written raw: the literal itself, a literal in
    a cast, or a local copy; None when it is written through a name."""
    value = bare(text)
    if LITERAL.match(value):
        return text.strip()
    if value in literals:
        return f"{value} (a local copy of {literals[value]})"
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
            shown = test(text.strip(), original)
            if shown:
                shown = original if shown is True else shown
                found.append((code.count("\n", 0, offset) + 1, f"{what} {shown} in {name}"))
    return found


def switch_cases(code, start):
    """(offset, label) of the case labels of the switch whose body opens at
    start, not those of switches nested in it."""
    cases, depth = [], 0
    for i in range(start, len(code)):
        c = code[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                break
        elif depth == 1 and code.startswith("case", i) and not (code[i - 1].isalnum() or
                                                              code[i - 1] == "_"):
            end = i + 4
            while end < len(code) and not (code[end] == ":" and code[end + 1] != ":"
                                           and code[end - 1] != ":"):
                end += 1
            if end > i + 4 and not (code[i + 4].isalnum() or code[i + 4] == "_"):
                cases.append((i, code[i + 4:end]))
    return cases


def balanced(code, i):
    """The end of the bracketed group that opens at i."""
    depth = 0
    for j in range(i, len(code)):
        depth += {"(": 1, "{": 1, ")": -1, "}": -1}.get(code[j], 0)
        if depth == 0:
            return j + 1
    return len(code)


def operand(code, i):
    """The operand that starts at i (after a comparison): a name or number,
    a cast of one, or a bracketed expression."""
    while i < len(code) and code[i].isspace():
        i += 1
    if code.startswith("static_cast", i):
        opening = code.find("(", i)
        return code[i:balanced(code, opening)] if opening >= 0 else ""
    if code.startswith("(", i):
        end = balanced(code, i)
        rest = re.match(r"\s*[\w:]+", code[end:])
        is_cast = re.fullmatch(C_CAST, code[i:end])
        return code[i:end] + (rest.group(0) if rest and is_cast else "")
    token = re.match(r"[\w:]+", code[i:])
    if not token:
        return ""
    end = i + token.end()
    if code[end:end + 1] in ("(", "{"):
        end = balanced(code, end)
    return code[i:end]


def message_findings(code, literals):
    """Message numbers compared with or switched on the message parameter."""
    found = []
    names = {"message"} | set(MESSAGE_PARAMETER.findall(code))
    for name in sorted(names):
        for match in re.finditer(MESSAGE_COMPARE.format(name=re.escape(name)), code):
            shown = raw_number(operand(code, match.end()), literals)
            if shown:
                found.append((code.count("\n", 0, match.start()) + 1, f"message number {shown}"))
        for match in re.finditer(MESSAGE_SWITCH.format(name=re.escape(name)), code):
            for offset, label in switch_cases(code, match.end() - 1):
                shown = raw_number(label, literals)
                if shown:
                    found.append((code.count("\n", 0, offset) + 1,
                                  f"message number {shown} in a case of switch ({name})"))
    return found


def file_findings(text, header=False):
    code = strip_code(text)
    literals = local_literals(code, header)
    found = []
    is_number = lambda stripped, original: raw_number(stripped, literals)
    is_hex = lambda stripped, original: stripped.lower().startswith("0x") or (
        LITERAL.match(stripped) and stripped not in ("0", "0u"))
    is_text = lambda stripped, original: original.startswith('"')
    found += call_findings(code, text, MESSAGE_CALLS, "message number", is_number)
    found += call_findings(code, text, EVENT_CALLS, "event type", is_number)
    found += call_findings(code, text, HOST_CALLS, "host code", is_number)
    found += call_findings(code, text, FLAG_CALLS, "flags", is_hex)
    found += call_findings(code, text, SUBJECT_CALLS, "InterCom subject", is_text)
    found += message_findings(code, literals)
    for match in FLAG_WORD.finditer(code):
        found.append((code.count("\n", 0, match.start()) + 1, f"flags {match.group(1)}"))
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
            for line, what in file_findings(handle.read(), path.endswith(".h")):
                found.append(f"{os.path.relpath(path, root)}:{line}: {what}")
    return files, found


def main(argv):
    return check_main(argv, "check_raw_numbers.py", "numbers", findings,
                      "numbers written raw: use the names of AM_ObjectMessages.h, "
                      "AM_MidiEventTypes.h, AM_ParamFlags.h, AM_InterComSubjects.h and "
                      "AM_HostCodes.h")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
