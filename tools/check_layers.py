#!/usr/bin/env python3
"""Checks the shape of src/: each layer includes only itself and the layers
below it, units (a header with its source) form no cycle, the layers that
must not draw reach no SDL header, and src/ reaches nothing else of the project.

    usage: check_layers.py [SRC_DIR [COMPILE_COMMANDS]]

The includes are the compiler's own: every file under SRC_DIR is preprocessed
with the flags the build gives it (from the build's compile_commands.json;
a file the build does not list, such as a header, takes the flags of its
unit's source or of another source; a browser-only source NAME_web.cpp that the
build does not list is left to the browser build's database) and the compiler prints which headers it
opened and from where (-H). So an include counts however it is written: angle
brackets, "..", a macro, a line continuation, any file extension.

Prints one line per fault and '1 passed, 0 failed' or '0 passed, 1 failed'.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

# Bottom to top. A folder's files may include its own folder and those before it.
LAYERS = ["platform", "form", "model", "view", "screens", "shell"]
# A source built only for the browser, in its desktop twin's place.
BROWSER_SUFFIX = "_web.cpp"
# Layers that hold rules and data only: no window, no pictures, no fonts.
NO_SDL = {"form", "model"}
# Files the compiler is asked about directly; any other file still counts
# when one of these includes it.
ROOT_EXTENSIONS = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".tpp", ".c", ".cc", ".cpp", ".cxx", ".c++")
LAUNCHERS = {"ccache", "sccache", "distcc", "icecc"}
# Options that name outputs or depfiles, dropped with their argument when separate.
DROP_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROP = {"-c", "-M", "-MM", "-MD", "-MMD", "-MG", "-MP"}
TREE_LINE = re.compile(r"^(\.+) (.+)$")
COMPILER_ERROR = re.compile(r"^(.+?):(\d+):(?:\d+:)? (?:fatal )?error: (.*)$")


def layer_of(rel):
    return rel.split("/", 1)[0]


def unit_of(rel):
    return os.path.splitext(rel)[0]


def inside(path, folder):
    return path == folder or path.startswith(folder + os.sep)


def is_sdl(path):
    """SDL's headers and its libraries' (SDL_image, SDL_ttf, SDL2_gfx) by their
    names and folder, wherever the flags find them."""
    return os.path.basename(path).startswith("SDL") or os.path.basename(os.path.dirname(path)) in ("SDL", "SDL2")


# ---- flags from the compile database ----

def command_of(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    while args and os.path.basename(args[0]) in LAUNCHERS:
        args = args[1:]
    source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    kept, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg in DROP_WITH_VALUE:
            skip = True
        elif arg in DROP or arg.startswith(("-o", "-MF", "-MT", "-MQ")) or (arg.startswith("-W") and not arg.startswith("-Wp,")):
            pass
        elif not arg.startswith("-") and os.path.normpath(os.path.join(entry["directory"], arg)) == source:
            pass
        else:
            kept.append(arg)
    return {"compiler": args[0], "flags": kept, "directory": entry["directory"]}


def load_commands(database, src):
    """The preprocessing command of each source under src/ the build lists."""
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if inside(path, src):
            commands[path] = command_of(entry)
    return commands


def command_for(path, commands):
    if path in commands:
        return commands[path]
    stem = os.path.splitext(path)[0]
    same_unit = sorted(p for p in commands if os.path.splitext(p)[0] == stem)
    return commands[same_unit[0] if same_unit else sorted(commands)[0]]


# ---- what the compiler opened ----

def include_tree(path, command):
    """[(parent, child)] in the order the compiler opened the files (real
    paths; a header opened once is listed once), or where it stopped: (file,
    line or None, message)."""
    cmd = [command["compiler"], *command["flags"], "-w", "-M", "-MF", os.devnull, "-H", "-x", "c++", path]
    try:
        r = subprocess.run(cmd, cwd=command["directory"], capture_output=True, text=True, timeout=120)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, (path, None, f"the compiler did not run ({e})")
    if r.returncode != 0:
        errors = [l for l in r.stderr.splitlines() if "error" in l] or r.stderr.splitlines() or ["no message"]
        m = COMPILER_ERROR.match(errors[0].strip())
        if m:  # named where it is, so that each file that reaches it does not repeat it
            return None, (os.path.realpath(os.path.join(command["directory"], m.group(1))), m.group(2), m.group(3))
        return None, (path, None, errors[0].strip())
    stack, pairs = [path], []
    for line in r.stderr.splitlines():
        m = TREE_LINE.match(line)
        if not m:
            continue
        depth = len(m.group(1))
        child = os.path.realpath(os.path.join(command["directory"], m.group(2)))
        del stack[depth:]
        pairs.append((stack[depth - 1], child))
        stack.append(child)
    return pairs, None


# ---- the rules ----

class Checker:
    def __init__(self, src):
        self.src = src
        self.project = os.path.dirname(src)
        self.faults = []
        self.seen = set()
        self.edges = {}  # unit -> units it includes

    def name(self, path):
        if inside(path, self.src):
            return os.path.relpath(path, self.src).replace(os.sep, "/")
        if inside(path, self.project):
            return os.path.relpath(path, self.project).replace(os.sep, "/")
        return path

    def fault(self, key, text):
        if key not in self.seen:
            self.seen.add(key)
            self.faults.append(text)

    def ours(self, path):
        return inside(path, self.src) and layer_of(self.name(path)) in LAYERS

    def check(self, root, pairs):
        parent_of = {}
        for parent, child in pairs:
            parent_of.setdefault(child, parent)

        def path_to(node):
            chain = [node]
            while chain[-1] != root:
                chain.append(parent_of[chain[-1]])
            return chain[::-1]

        for parent, child in pairs:
            chain = path_to(parent) + [child]
            if self.ours(child):
                # The nearest file of ours above it is the one that steps upward.
                via = [p for p in chain[:-1] if self.ours(p)][-1]
                between = chain[chain.index(via) + 1:-1]
                frm, to = self.name(via), self.name(child)
                if unit_of(frm) != unit_of(to):
                    self.edges.setdefault(unit_of(frm), set()).add(unit_of(to))
                if LAYERS.index(layer_of(to)) > LAYERS.index(layer_of(frm)):
                    how = f"reaches {to} through {self.name(between[0])}" if between else f"includes {to}"
                    self.fault((frm, to), f"{frm}: {how}, a layer above ({layer_of(frm)} -> {layer_of(to)})")
            elif is_sdl(child) and not is_sdl(chain[-2]):
                bound = [p for p in chain[:-1] if self.ours(p) and layer_of(self.name(p)) in NO_SDL]
                if bound:
                    via = bound[-1]
                    between = chain[chain.index(via) + 1:-1]
                    layer = layer_of(self.name(via))
                    header = f"<{os.path.basename(child)}>"
                    how = f"reaches {header} through {self.name(between[0])}" if between else f"includes {header}"
                    self.fault((via, child), f"{self.name(via)}: {how}; the {layer} layer stays free of SDL")
            elif inside(child, self.project) and not inside(child, self.src) and not is_sdl(child):
                via = [p for p in chain[:-1] if self.ours(p)][-1]
                self.fault((via, child), f"{self.name(via)}: reaches {self.name(child)}, which is outside src/")


def cycles(edges):
    """Every cycle between units, each reported once, by depth-first search."""
    found, state, stack = [], {}, []

    def visit(u):
        state[u] = "open"
        stack.append(u)
        for v in sorted(edges.get(u, ())):
            if state.get(v) == "open":
                loop = stack[stack.index(v):] + [v]
                found.append("cycle: " + " -> ".join(loop))
            elif v not in state:
                visit(v)
        stack.pop()
        state[u] = "done"

    for u in sorted(edges):
        if u not in state:
            visit(u)
    return found


def scan(src, database):
    checker = Checker(src)
    roots = []
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            path = os.path.realpath(os.path.join(folder, name))
            rel = checker.name(os.path.join(folder, name))
            if layer_of(rel) not in LAYERS or "/" not in rel:
                checker.faults.append(f"{rel}: outside every layer folder ({', '.join(LAYERS)})")
            elif name.endswith(ROOT_EXTENSIONS):
                roots.append(path)
    if not os.path.isfile(database):
        return checker.faults + [f"{database}: no compile database (configure a build first)"]
    try:
        commands = load_commands(database, src)
    except (OSError, ValueError, KeyError, TypeError) as e:
        return checker.faults + [f"{database}: cannot read the compile database ({e})"]
    if not commands:
        return checker.faults + [f"{database}: lists no source under {src}"]
    # The browser's side of the platform (NAME_web.cpp) needs emscripten's headers: a desktop
    # build leaves it out, and the browser build's database has it checked.
    roots = [r for r in roots if not (r.endswith(BROWSER_SUFFIX) and r not in commands)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        trees = list(pool.map(lambda p: include_tree(p, command_for(p, commands)), roots))
    for root, (pairs, error) in zip(roots, trees):
        if error:
            where, line, message = error
            place = checker.name(where) + (f":{line}" if line else "")
            checker.fault(error, f"{place}: the compiler cannot follow its includes: {message}")
        else:
            checker.check(root, pairs)
    return checker.faults + cycles(checker.edges)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src"))
    database = sys.argv[2] if len(sys.argv) > 2 else os.path.join(src, "..", "build", "debug", "compile_commands.json")
    faults = scan(src, os.path.abspath(database))
    for f in faults:
        print(f)
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
