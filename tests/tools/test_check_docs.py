"""The docs check itself, on a small tree: a clean tree passes; a link to a
missing file or heading, a link out of the project, a path in backticks or in
a code block that the tree lacks, and a test name the tree does not define
each fail with a line that names the doc and the line; links and code spans
broken over two lines are read whole; URLs and placeholders are left alone."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "check_docs.py")

TREE = {
    "CMakeLists.txt": "add_test(NAME layers COMMAND x)\nadd_test(NAME campaign.kill COMMAND y)\n",
    "src/model/stats.h": "",
    "src/model/stats.cpp": "",
    "src/view/box.h": "",
    "assets/images/quibbet.svg": "",
    "tools/fuzz.sh": "",
    "tests/test_saves.cpp": "TEST(SaveFilesTest, EveryRowIsASeedFile) {}\nTEST_F(RecoveryTest, Restores) {}\n",
    "tests/test_written.cpp": "TEST_P(EdgesTest, PlaySaveAndLoadAgain) {}\n",
    "tests/blackbox/test_shell.py": "def test_f11_saves_and_ends(xvfb):\n    pass\n",
    "LICENSE": "",
    "docs/GUIDE.md": "# Guide\n\n## How to add an app\n\n## How to add an app\n\n### `make test`, quickly\n",
}
CLEAN = """# Game

See [the guide](docs/GUIDE.md), [apps](docs/GUIDE.md#how-to-add-an-app), [again](docs/GUIDE.md#how-to-add-an-app-1),
[tests](docs/GUIDE.md#make-test-quickly), [below](#the-code), [a site](https://example.org/x.md),
[mail](mailto:a@b.c) and ![a picture](LICENSE "its title").

## The code

`src/model/stats.*`, `src/{model,view}/` and `src/view/box.h`, `assets/images/NAME.svg`, `fuzz/corpus/<name>/`,
`tests/blackbox/test_*.py`, `src/model/stats.h`. `build/debug/quibbet-tests` and `data/users/user.json` are not
in the tree. Tests: `SaveFilesTest.EveryRowIsASeedFile`, `RecoveryTest.*`, `EdgesTest`,
`EdgesTest.PlaySaveAndLoadAgain`, `test_f11_saves_and_ends`, `blackbox.test_shell`, `campaign.kill`; other
names are not tests: `Main::point_of`, `SDL_WINDOW_ALLOW_HIGHDPI`, `platform/system.h`.

```sh
tools/fuzz.sh --runs 3000 build/fuzz
```
"""

# (what, the README's text, a line the check must print; None: it passes)
CASES = [
    ("a clean tree", CLEAN, None),
    ("a link to a missing file", "# Game\n\nSee [x](docs/NOPE.md).\n",
     "README.md:3: link (docs/NOPE.md) leads to no file"),
    ("a link to a missing heading", "# Game\n\nSee [x](docs/GUIDE.md#how-to-add-a-sound).\n",
     "README.md:3: link (docs/GUIDE.md#how-to-add-a-sound) leads to no heading #how-to-add-a-sound of docs/GUIDE.md"),
    ("a link to a missing heading of its own file", "# Game\n\nSee [x](#the-code).\n",
     "README.md:3: link (#the-code) leads to no heading #the-code of README.md"),
    ("a heading inside a code block is no heading", "# Game\n\n```\n# The code\n```\n[x](#the-code)\n",
     "README.md:6: link (#the-code) leads to no heading"),
    ("a link out of the project", "# Game\n\n[x](../../../etc/passwd)\n", "leads out of the project"),
    ("a link broken over two lines", "# Game\n\nSee [the\nguide](docs/GONE.md).\n",
     "README.md:3: link (docs/GONE.md) leads to no file"),
    ("a missing path in backticks", "# Game\n\nIn `src/model/gone.h`.\n",
     "README.md:3: `src/model/gone.h` names no file of the tree"),
    ("a path among the words of a span", "# Game\n\n`tools/gone.py src build/x.json`\n",
     "`tools/gone.py` names no file of the tree"),
    ("a code span broken over two lines", "# Game\n\nRun `tools/fuzz.sh\ntools/gone.sh` now.\n",
     "README.md:3: `tools/gone.sh` names no file of the tree"),
    ("a pattern that matches nothing", "# Game\n\n`src/model/*.py`\n", "`src/model/*.py` names no file"),
    ("one choice of a brace that is missing", "# Game\n\n`src/{model,form}/stats.h`\n",
     "`src/{model,form}/stats.h` names no file"),
    ("a file named as a folder", "# Game\n\n`src/model/stats.h/`\n", "`src/model/stats.h/` names no folder"),
    ("a path in a code block", "# Game\n\n```sh\nmake\ntools/gone.sh --x\n```\n",
     "README.md:5: `tools/gone.sh` names no file of the tree"),
    ("an unknown test suite", "# Game\n\n`FailingStorageTest.X`\n", "no test suite FailingStorageTest in tests/"),
    ("an unknown suite alone", "# Game\n\n`FolderLockTest`\n", "`FolderLockTest`: no test suite of that name"),
    ("an unknown case of a known suite", "# Game\n\n`RecoveryTest.Quits`\n", "no test Quits in RecoveryTest"),
    ("an unknown Python test", "# Game\n\n`test_f12_saves`\n", "`test_f12_saves`: no Python test of that name"),
    ("an unknown CTest case", "# Game\n\n`blackbox.test_sound`\n",
     "`blackbox.test_sound`: no CTest case of that name in CMakeLists.txt"),
]


def write(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(readme):
    with tempfile.TemporaryDirectory() as root:
        write(root, {**TREE, "README.md": readme})
        r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, timeout=60)
        return r.returncode, r.stdout


def main():
    passed = failed = 0
    for name, readme, fault in CASES:
        code, out = run(readme)
        ok = (code == 0 and out.strip() == "1 passed, 0 failed") if fault is None else (code == 1 and fault in out)
        print(f"{'ok  ' if ok else 'FAIL'} {name}" + ("" if ok else f": exit {code}\n{out}"))
        passed += ok
        failed += not ok
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
