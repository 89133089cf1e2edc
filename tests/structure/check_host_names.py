#!/usr/bin/env python3
"""Fails when the tree's own code compares a host's name with a text anywhere
but in the one table of host-name rules (AudioModulesFrame/framework/
AM_HostRules.cpp, asked through AM_HostRules::applies), so that every rule a
host's name decides stays in that table and its test. It also fails when it
cannot look: without a single file to read.

A host's name is an expression whose name speaks of the host's name,
product, vendor or application (getHostName(), hostName,
hostApplicationName, getHostProductString ...), or a name of the same file
that one of them is assigned to or filled into. A comparison is ==, != or a
comparing call (strcmp and its kin, compare, find, starts_with, a name with
Equal or Match in it ...) with a text on one side and such an expression on
the other.

The files read are the C++ files of the build's source folders
(cmake_files.py), less the tests, the test hosts and tools, and the foreign
interface declarations (abi/, sdk/).

Usage: check_host_names.py <root of the tree>
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cmake_files import check_main, source_files  # noqa: E402
from check_raw_numbers import arguments, bare, strip_code  # noqa: E402

TABLE = "AudioModulesFrame/framework/AM_HostRules.cpp"
SKIPPED_FOLDERS = ("tests", "tools", "bench")
FOREIGN = {"abi", "sdk"}

HOST_NAME = r"\b\w*host\w*(?:name|product|vendor|application)\w*\b"
HOST_NAME_WORD = re.compile(HOST_NAME, re.I)
# A name assigned, or declared and initialised, from an expression that
# holds a host's name: host = m->getHostName(), std::string name(hostName).
TAKEN = re.compile(r"(?:\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)?=(?!=)|(?:\bchar|\bstring|"
                   r"\bstring_view|\bauto|[*&])\s*([A-Za-z_]\w*)\s*[({])[^;{}]*?" + HOST_NAME,
                   re.I)
# A name that a host-name call fills in: getHostProductString(name).
FILLED = re.compile(HOST_NAME + r"\s*\(\s*([A-Za-z_]\w*)\s*[,)]", re.I)
KEYWORDS = {"if", "while", "for", "switch", "return", "sizeof", "assert"}
COMPARING_CALL = re.compile(r"\b(\w*(?:cmp|casecmp|strstr|casestr|compare|Compare|equal|Equal"
                            r"|match|Match)\w*|starts_with|ends_with|find|rfind|contains)"
                            r"\s*\(")
OPERATOR = re.compile(r"[!=]=")
TEXT = re.compile(r'^(?:u8|u|U|L)?"[^"]*"$')


def is_text(operand):
    return bool(TEXT.match(bare(re.sub(r"^\s*return\b", "", operand))))


def operand(code, at, step):
    """The operand of the operator beside `at`, read leftwards (step -1) or
    rightwards (step 1) up to an unbalanced bracket, a logical operator, a
    comma, an assignment or the end of the statement."""
    opening, closing = ("([", ")]") if step > 0 else (")]", "([")
    depth, i = 0, at
    while 0 <= i < len(code):
        c = code[i]
        around = code[max(i - 1, 0):i + 2]
        pair = code[i:i + 2] if step > 0 else code[max(i - 1, 0):i + 1]
        if c in opening:
            depth += 1
        elif c in closing:
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and (pair in ("&&", "||") or c in "?,;{}" or
                             (c == ":" and "::" not in around) or
                             (c == "=" and "==" not in around)):
            break
        i += step
    return code[at:i] if step > 0 else code[i + 1:at + 1]


def file_findings(text):
    if not HOST_NAME_WORD.search(text):
        return []
    code = strip_code(text)
    names = {m.group(1) or m.group(2) for m in TAKEN.finditer(code)} - KEYWORDS
    names |= {m.group(1) for m in FILLED.finditer(code)}
    host = re.compile(HOST_NAME + ("|" + "|".join(r"\b%s\b" % re.escape(n) for n in sorted(names))
                                   if names else ""), re.I)
    found = []
    for match in COMPARING_CALL.finditer(code):
        args = arguments(code, match.end() - 1)
        if not args:
            continue
        # The object of a member call: hostApplicationName.find("cubase").
        before = match.start()
        while before > 0 and code[before - 1].isspace():
            before -= 1
        dot = before - 1 if code[before - 1:before] == "." else (
            before - 2 if code[before - 2:before] == "->" else -1)
        on_host = dot > 0 and host.search(operand(code, dot - 1, -1))
        if any(is_text(a) for a, _ in args) and (on_host or any(host.search(a) for a, _ in args)):
            found.append((code.count("\n", 0, match.start()) + 1,
                          f"host name compared with a text in {match.group(1)}()"))
    for match in OPERATOR.finditer(code):
        left = operand(code, match.start() - 1, -1)
        right = operand(code, match.end(), 1)
        if (is_text(left) and host.search(right)) or (is_text(right) and host.search(left)):
            found.append((code.count("\n", 0, match.start()) + 1,
                          f"host name compared with a text by {match.group(0)}"))
    return sorted(found)


def findings(root):
    files = [path for path in source_files(root, (".h", ".cpp"), SKIPPED_FOLDERS, FOREIGN)
             if os.path.relpath(path, root).replace(os.sep, "/") != TABLE]
    found = []
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as handle:
            for line, what in file_findings(handle.read()):
                found.append(f"{os.path.relpath(path, root)}:{line}: {what}")
    return files, found


def main(argv):
    return check_main(argv, "check_host_names.py", "host names", findings,
                      "host names compared outside the table: add a rule to "
                      "AudioModulesFrame/framework/AM_HostRules.h and ask AM_HostRules::applies")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
