"""The layer check itself: a clean tree passes; an include that runs upward,
a cycle between units, SDL in the model, a file outside the layers and an
include without its layer folder each fail with a line that names the file."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "check_layers.py")

CLEAN = {
    "platform/files.h": "#pragma once\n#include <string>\n",
    "form/json.h": '#pragma once\n#include "platform/files.h"\n',
    "model/stats.h": '#pragma once\n#include "form/json.h"\n',
    "model/stats.cpp": '#include "model/stats.h"\n#include "platform/files.h"\n',
    "view/box.h": '#pragma once\n#include <SDL.h>\n#include "model/stats.h"\n',
    "screens/menu.h": '#pragma once\n#include "view/box.h"\n',
    "shell/main.cpp": '#include "screens/menu.h"\n',
}

CASES = [
    ("a clean tree", {}, None),
    ("an include that runs upward", {"model/stats.cpp": '#include "view/box.h"\n'}, "model/stats.cpp: includes"),
    ("a cycle within a layer", {"model/a.h": '#include "model/b.h"\n', "model/b.h": '#include "model/a.h"\n'},
     "cycle: model/a -> model/b -> model/a"),
    ("SDL in the model", {"model/stats.h": "#pragma once\n#include <SDL.h>\n"}, "the model layer includes <SDL.h>"),
    ("a file outside the layers", {"misc/x.h": "#pragma once\n"}, "misc/x.h: outside every layer folder"),
    ("an include without its folder", {"form/json.h": '#include "files.h"\n'}, '"files.h" is not a path under src/'),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**CLEAN, **files}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, timeout=60)
        return r.returncode, r.stdout


def main():
    passed = failed = 0
    for name, files, fault in CASES:
        code, out = run(files)
        ok = (code == 0 and "1 passed, 0 failed" in out) if fault is None else (code == 1 and fault in out)
        print(f"{'ok  ' if ok else 'FAIL'} {name}" + ("" if ok else f": exit {code}\n{out}"))
        passed += ok
        failed += not ok
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
