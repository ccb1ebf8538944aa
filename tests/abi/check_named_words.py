#!/usr/bin/env python3
"""Fails when code compares or sets a status, ICALL or call mode, or names a solver option, by a
bare integer where host_abi.h (or thermoplatform/status.h) names it.

Usage: check_named_words.py <source root> [--except <folder>]... <folder or file>...

Each line's code (comments and text literals removed) is matched against the patterns below;
every match is printed with its file and line. The patterns cover the forms the code uses: a
status word, call phase or mode set, compared or asserted (EXPECT_EQ(status, 4)), and an option
code as a case label, a request's argument or an answer table's key. A status or phase that is
not one of the named values (a host's 3 kept through a call, the platform flash's own codes)
is not matched."""
import os
import re
import sys

OPTION_CODES = r"(?:18|30|31|33|34|35|36|37|38|42)"
WORD = r"(?:[A-Za-z_][\w.>\-\[\]]*?)?"  # what comes before: c.status, out->status, k_status
PATTERNS = [
    ("status word", re.compile(r"(?<![\w.>])\*?" + WORD + r"status_?\s*(?:==|!=|<=|>=|<|>|=)\s*[124](?![\w.])")),
    ("status word", re.compile(r"(?<![\w.])[124]\s*(?:==|!=)\s*\*?" + WORD + r"status_?\b")),
    ("status word", re.compile(r"\b(?:EXPECT|ASSERT)_(?:EQ|NE|LE|GE|LT|GT)\(\s*[^,;]*status_?\s*,\s*[124]\s*\)")),
    ("status word", re.compile(r"\b(?:EXPECT|ASSERT)_(?:EQ|NE)\(\s*[124]\s*,\s*[^,;]*status_?\s*\)")),
    ("call phase", re.compile(r"(?<![\w.>])\*?" + WORD + r"icall\s*(?:==|!=|=)\s*(?:0|1|2|99)(?![\w.])", re.I)),
    ("call phase", re.compile(r"\b(?:EXPECT|ASSERT)_(?:EQ|NE)\(\s*[^,;]*icall\s*,\s*(?:0|1|2|99)\s*\)", re.I)),
    ("call mode", re.compile(r"(?<![\w.>])\*?" + WORD + r"\bmode\s*(?:==|!=|=)\s*[034](?![\w.])")),
    ("option code", re.compile(r"\bcase\s+" + OPTION_CODES + r"\s*:")),
    ("option code", re.compile(r"\b(?:answers|answer_for)\[\s*" + OPTION_CODES + r"\s*\]")),
    ("option code", re.compile(r"\b(?:option_integer|option_real|option_request|request|Request|ask)\(\s*&?" + OPTION_CODES + r"\b")),
]
# Statuses that are not the module's status words.
NOT_STATUS_WORDS = re.compile(r"flash_status|split_status|allocation_status")
SUFFIXES = (".c", ".cpp", ".h", ".hpp")


def code_of(line, in_block):
    """The line without comments and text literals; whether a block comment is still open."""
    out, i = [], 0
    while i < len(line):
        if in_block:
            end = line.find("*/", i)
            if end < 0:
                return "".join(out), True
            in_block, i = False, end + 2
        elif line.startswith("//", i):
            break
        elif line.startswith("/*", i):
            in_block, i = True, i + 2
        elif line[i] in "\"'":
            quote, i = line[i], i + 1
            while i < len(line) and line[i] != quote:
                i += 2 if line[i] == "\\" else 1
            out.append(quote + quote)
            i += 1
        else:
            out.append(line[i])
            i += 1
    return "".join(out), in_block


def files_under(path):
    if os.path.isfile(path):
        yield path
        return
    for folder, _, names in os.walk(path):
        for name in sorted(names):
            if name.endswith(SUFFIXES):
                yield os.path.join(folder, name)


def main():
    root, arguments = sys.argv[1], sys.argv[2:]
    excepted, targets = [], []
    while arguments:
        if arguments[0] == "--except":
            excepted.append(os.path.join(root, arguments[1]) + os.sep)
            arguments = arguments[2:]
        else:
            targets.append(arguments.pop(0))
    found, read = 0, 0
    for target in targets:
        for path in files_under(os.path.join(root, target)):
            if any(path.startswith(e) for e in excepted):
                continue
            read += 1
            in_block = False
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    code, in_block = code_of(line.rstrip("\n"), in_block)
                    for what, pattern in PATTERNS:
                        match = pattern.search(code)
                        if match and not (what == "status word" and NOT_STATUS_WORDS.search(match.group(0))):
                            print(f"{os.path.relpath(path, root)}:{number}: bare {what}: {line.strip()}")
                            found += 1
                            break
    if read == 0:
        print("no source files read")
        return 1
    print(f"{read} files read, {found} bare literals")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
