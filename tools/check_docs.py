#!/usr/bin/env python3
"""Checks that the project's Markdown (README.md and docs/*.md) names only
what the tree holds, so that a doc left behind by a change of code fails a test:

- every relative link and picture resolves to a file, and every #anchor to a
  heading of the file it points into;
- every path in backticks under src/, tests/, tools/, bench/, assets/,
  packaging/, docs/ or LICENSES/ exists (NAME, FILE, <name> and * stand for
  any part of a name, {a,b} for each of its choices; a trailing / asks for a folder);
- every GoogleTest name in backticks (`SuiteTest`, `Suite.Case`, `Suite.*`) is
  a TEST, TEST_F or TEST_P of tests/, every `test_...` a Python test function
  of tests/ and every CTest name (`blackbox.test_saves`, `campaign.kill`) one
  that CMakeLists.txt registers.

    usage: check_docs.py [ROOT]

Prints one line per fault (file:line: what) and '1 passed, 0 failed' or
'0 passed, 1 failed'.
"""
import glob
import itertools
import os
import re
import sys

CHECKED_FOLDERS = ("src", "tests", "tools", "bench", "assets", "packaging", "docs", "LICENSES")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
CODE_SPAN = re.compile(r"(`+)((?:(?!\n\s*\n).)+?)\1", re.S)
FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
# Placeholders a doc writes inside a path: an upper-case word, or <anything>.
PLACEHOLDER = re.compile(r"<[^>/]+>|\b[A-Z][A-Z_]{2,}\b")
GTEST_NAME = re.compile(r"^([A-Z][A-Za-z0-9]*)\.([A-Z][A-Za-z0-9]*|\*)$")
GTEST_SUITE = re.compile(r"^[A-Z][A-Za-z0-9]*Test$")
GTEST_DEFINITION = re.compile(r"^\s*TEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)
PY_TEST = re.compile(r"^test_[a-z0-9_]+$")
PY_DEFINITION = re.compile(r"^def (test_[a-z0-9_]+)\(", re.M)
CTEST_NAME = re.compile(r"^(?:blackbox|campaign|install|layers|tools|docs)\.[a-z_]+(?:\.[a-z_]+)*$")
CTEST_DEFINITION = re.compile(r"add_test\(\s*NAME\s+([\w.]+)")


def slug(heading):
    """The anchor a Markdown renderer such as GitHub's gives a heading."""
    text = re.sub(r"[`*_]|\[([^\]]*)\]\([^)]*\)", r"\1", heading).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors_of(path):
    found, seen = set(), {}
    in_fence = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if FENCE.match(line):
                in_fence = not in_fence
                continue
            m = None if in_fence else HEADING.match(line)
            if not m:
                continue
            base = slug(m.group(2))
            n = seen.get(base, 0)
            seen[base] = n + 1
            found.add(base if n == 0 else f"{base}-{n}")
    return found


def read_all(root, pattern):
    text = []
    for path in sorted(glob.glob(os.path.join(root, pattern), recursive=True)):
        with open(path, encoding="utf-8", errors="replace") as f:
            text.append(f.read())
    return "\n".join(text)


class Names:
    """The tests the tree defines, gathered once."""

    def __init__(self, root):
        cpp = read_all(root, "tests/**/*.cpp")
        self.gtests = set(GTEST_DEFINITION.findall(cpp))
        self.suites = {suite for suite, _ in self.gtests}
        self.py_tests = set(PY_DEFINITION.findall(read_all(root, "tests/**/*.py")))
        self.ctests = set(CTEST_DEFINITION.findall(read_all(root, "CMakeLists.txt")))
        for script in glob.glob(os.path.join(root, "tests", "blackbox", "test_*.py")):
            self.ctests.add("blackbox." + os.path.splitext(os.path.basename(script))[0])


def expand_braces(word):
    m = re.search(r"\{([^{}]*)\}", word)
    if not m:
        return [word]
    choices = m.group(1).split(",")
    return list(itertools.chain.from_iterable(
        expand_braces(word[:m.start()] + c + word[m.end():]) for c in choices))


def path_fault(root, word):
    """What is wrong with a path a doc names, or None."""
    word = word.rstrip(".,;:)")
    if not word.split("/", 1)[0] in CHECKED_FOLDERS or "/" not in word:
        return None
    if "..." in word or "…" in word:
        return None
    wants_folder = word.endswith("/")
    for choice in expand_braces(word):
        pattern = PLACEHOLDER.sub("*", choice.rstrip("/"))
        matches = glob.glob(os.path.join(root, pattern))
        if wants_folder:
            matches = [m for m in matches if os.path.isdir(m)]
        if not matches:
            return f"`{word}` names no {'folder' if wants_folder else 'file'} of the tree"
    return None


def name_fault(names, span):
    m = GTEST_NAME.match(span)
    if m:
        suite, case = m.groups()
        if suite not in names.suites:
            return f"`{span}`: no test suite {suite} in tests/"
        if case != "*" and (suite, case) not in names.gtests:
            return f"`{span}`: no test {case} in {suite}"
        return None
    if GTEST_SUITE.match(span) and span not in names.suites:
        return f"`{span}`: no test suite of that name in tests/"
    if PY_TEST.match(span) and span not in names.py_tests:
        return f"`{span}`: no Python test of that name in tests/"
    if CTEST_NAME.match(span) and span not in names.ctests:
        return f"`{span}`: no CTest case of that name in CMakeLists.txt"
    return None


def link_faults(root, doc, target):
    if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # a URL, mailto: and the like
        return []
    file_part, _, anchor = target.partition("#")
    here = os.path.dirname(doc)
    linked = os.path.normpath(os.path.join(here, file_part)) if file_part else doc
    if not os.path.exists(linked):
        return [f"link ({target}) leads to no file"]
    if not os.path.realpath(linked).startswith(os.path.realpath(root) + os.sep):
        return [f"link ({target}) leads out of the project"]
    if anchor and linked.endswith(".md") and anchor not in anchors_of(linked):
        return [f"link ({target}) leads to no heading #{anchor} of {os.path.relpath(linked, root)}"]
    return []


def check_doc(root, doc, names):
    faults = []
    rel = os.path.relpath(doc, root)
    with open(doc, encoding="utf-8") as f:
        lines = f.read().split("\n")
    # Prose (a link or a code span may run over a line break) and code blocks
    # (only their paths count), line for line.
    prose, in_fence = [], False
    for number, line in enumerate(lines, 1):
        if FENCE.match(line):
            in_fence = not in_fence
            prose.append("")
        elif in_fence:
            prose.append("")
            for word in line.split():
                fault = path_fault(root, word)
                if fault:
                    faults.append(f"{rel}:{number}: {fault}")
        else:
            prose.append(line)
    text = "\n".join(prose)

    def line_of(m):
        return text.count("\n", 0, m.start()) + 1

    for m in LINK.finditer(text):
        faults += [f"{rel}:{line_of(m)}: {fault}" for fault in link_faults(root, doc, m.group(1))]
    for m in CODE_SPAN.finditer(text):
        span = " ".join(m.group(2).split())
        found = [name_fault(names, span)] + [path_fault(root, word) for word in span.split()]
        faults += [f"{rel}:{line_of(m)}: {fault}" for fault in found if fault]
    return sorted(faults, key=lambda fault: int(fault.split(":")[1]))


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    docs = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    names = Names(root)
    faults = []
    for doc in docs:
        if os.path.exists(doc):
            faults += check_doc(root, doc, names)
        else:
            faults.append(f"{os.path.relpath(doc, root)}: missing")
    for fault in faults:
        print(fault)
    print("0 passed, 1 failed" if faults else "1 passed, 0 failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
