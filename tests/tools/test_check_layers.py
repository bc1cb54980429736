"""The layer check itself, on small trees with their own compile database and
a stand-in SDL: a clean tree passes; every way of writing an upward include,
a cycle between units, SDL reached from the form or the model, a file outside
the layers or outside src/ and an include the compiler cannot find each fail
with a line that names the file."""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "check_layers.py")
COMPILER = shutil.which("c++") or shutil.which("g++")

CLEAN = {
    "src/platform/files.h": "#pragma once\n#include <string>\n",
    "src/platform/window.h": "#pragma once\n#include <SDL.h>\n",
    "src/form/json.h": '#pragma once\n#include "platform/files.h"\n',
    "src/form/json.cpp": '#include "form/json.h"\n',
    "src/model/stats.h": '#pragma once\n#include "form/json.h"\n',
    "src/model/stats.cpp": '#include "model/stats.h"\n#include "platform/files.h"\n',
    "src/view/box.h": '#pragma once\n#include <SDL.h>\n#include "model/stats.h"\n#include "platform/window.h"\n',
    "src/screens/menu.h": '#pragma once\n#include "view/box.h"\n',
    "src/shell/main.cpp": '#include "screens/menu.h"\n',
}
# Stand-ins for SDL's headers, found only through the database's flags.
SDK = {
    "SDL2/SDL.h": '#pragma once\n#include "SDL_stdinc.h"\n',
    "SDL2/SDL_stdinc.h": "#pragma once\n",
}
# The database names these sources; other files take their flags.
LISTED = ["src/form/json.cpp", "src/model/stats.cpp", "src/shell/main.cpp"]
NO_DATABASE = object()

UP = "model/stats.cpp: includes view/box.h, a layer above (model -> view)"
CASES = [
    ("a clean tree", {}, None),
    ("an upward include", {"src/model/stats.cpp": '#include "view/box.h"\n'}, UP),
    ("an upward include in angle brackets", {"src/model/stats.cpp": "#include <view/box.h>\n"}, UP),
    ("an upward include through ..", {"src/model/stats.cpp": '#include "model/../view/box.h"\n'}, UP),
    ("an upward include from the folder above src", {"src/model/stats.cpp": '#include "../src/view/box.h"\n'}, UP),
    ("an upward include through a macro",
     {"src/model/stats.cpp": '#define BOX "view/box.h"\n#include BOX\n'}, UP),
    ("an upward include over a line continuation", {"src/model/stats.cpp": '#include \\\n  "view/box.h"\n'}, UP),
    ("an upward include in an .inl",
     {"src/model/stats.h": '#pragma once\n#include "model/stats.inl"\n', "src/model/stats.inl": "#include <view/box.h>\n"},
     "model/stats.inl: includes view/box.h, a layer above"),
    ("an upward include in an .hpp nobody includes", {"src/model/extra.hpp": '#include "view/box.h"\n'},
     "model/extra.hpp: includes view/box.h, a layer above"),
    ("an upward include in a source the database does not list", {"src/model/new.cpp": '#include "view/box.h"\n'},
     "model/new.cpp: includes view/box.h, a layer above"),
    ("an upward include by way of a file outside src",
     {"src/model/stats.cpp": '#include "../../tests/helper.h"\n', "tests/helper.h": '#include "view/box.h"\n'},
     "model/stats.cpp: reaches view/box.h through tests/helper.h, a layer above"),
    ("an upward include under a flag the build sets",
     {"src/model/stats.cpp": '#ifdef FAKE_BUILD\n#include "view/box.h"\n#endif\n'}, UP),
    ("an include the build's flags leave out",
     {"src/model/stats.cpp": '#ifndef FAKE_BUILD\n#include "view/box.h"\n#endif\n'}, None),
    ("a cycle within a layer",
     {"src/model/a.h": '#pragma once\n#include "model/b.h"\n', "src/model/b.h": '#pragma once\n#include "model/a.h"\n'},
     "cycle: model/a -> model/b -> model/a"),
    ("a cycle spelled two other ways",
     {"src/model/a.h": "#pragma once\n#include <model/b.h>\n", "src/model/b.h": '#pragma once\n#include "../model/a.h"\n'},
     "cycle: model/a -> model/b -> model/a"),
    ("SDL in the model", {"src/model/stats.h": "#pragma once\n#include <SDL.h>\n"},
     "model/stats.h: includes <SDL.h>; the model layer stays free of SDL"),
    ("SDL by its folder in the form", {"src/form/json.h": "#pragma once\n#include <SDL2/SDL.h>\n"},
     "form/json.h: includes <SDL.h>; the form layer stays free of SDL"),
    ("SDL through a platform header",
     {"src/model/stats.cpp": '#include "model/stats.h"\n#include "platform/window.h"\n'},
     "model/stats.cpp: reaches <SDL.h> through platform/window.h; the model layer stays free of SDL"),
    ("a file outside the layers", {"src/misc/x.h": "#pragma once\n"}, "misc/x.h: outside every layer folder"),
    ("a file of the project outside src",
     {"src/form/json.cpp": '#include "../../tests/helper.h"\n', "tests/helper.h": "#pragma once\n"},
     "form/json.cpp: reaches tests/helper.h, which is outside src/"),
    ("a browser-only source the desktop build leaves out",
     {"src/platform/files_web.cpp": '#include <emscripten.h>\n#include "platform/files.h"\n'}, None),
    ("an include the compiler cannot find", {"src/form/json.h": '#include "files.h"\n'},
     "form/json.h:1: the compiler cannot follow its includes: files.h"),
    ("no compile database", NO_DATABASE, "no compile database"),
]


def write(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def run(files):
    with tempfile.TemporaryDirectory() as root:
        game, sdk = os.path.join(root, "game"), os.path.join(root, "sdk")
        write(game, {**CLEAN, **({} if files is NO_DATABASE else files)})
        write(sdk, SDK)
        database = os.path.join(game, "build", "compile_commands.json")
        if files is not NO_DATABASE:
            flags = ["-I", os.path.join(game, "src"), "-isystem", os.path.join(sdk, "SDL2"), "-isystem", sdk,
                     "-DFAKE_BUILD", "-std=c++20", "-Werror"]
            entries = [{"directory": os.path.join(game, "build"), "file": os.path.join(game, rel),
                        "command": shlex.join([COMPILER, *flags, "-o", rel + ".o", "-c", os.path.join(game, rel)])}
                       for rel in LISTED]
            write(game, {"build/compile_commands.json": json.dumps(entries)})
        r = subprocess.run([sys.executable, CHECK, os.path.join(game, "src"), database],
                           capture_output=True, text=True, timeout=120)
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
