#!/usr/bin/env python3
"""Checks the shape of src/: each layer includes only itself and the layers
below it, units (a header with its source) form no cycle, and the layers that
must not draw include no SDL header.

    usage: check_layers.py [SRC_DIR]

Prints one line per fault and '1 passed, 0 failed' or '0 passed, 1 failed'.
"""
import os
import re
import sys

# Bottom to top. A folder's files may include its own folder and those before it.
LAYERS = ["platform", "form", "model", "view", "screens", "shell"]
# Layers that hold rules and data only: no window, no pictures, no fonts.
NO_SDL = {"form", "model"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(rel):
    return rel.split("/", 1)[0]


def unit_of(rel):
    return os.path.splitext(rel)[0]


def scan(src):
    faults = []
    edges = {}  # unit -> units it includes
    for root, _dirs, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            layer = layer_of(rel)
            if layer not in LAYERS:
                faults.append(f"{rel}: outside every layer folder ({', '.join(LAYERS)})")
                continue
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for kind, target in INCLUDE.findall(text):
                if kind == "<":
                    if layer in NO_SDL and target.startswith(("SDL", "SDL2")):
                        faults.append(f"{rel}: the {layer} layer includes <{target}>")
                    continue
                if not os.path.exists(os.path.join(src, target)):
                    faults.append(f'{rel}: "{target}" is not a path under src/ (name the layer folder)')
                    continue
                to_layer = layer_of(target)
                if LAYERS.index(to_layer) > LAYERS.index(layer):
                    faults.append(f'{rel}: includes "{target}", a layer above ({layer} -> {to_layer})')
                if unit_of(target) != unit_of(rel):
                    edges.setdefault(unit_of(rel), set()).add(unit_of(target))
    faults += cycles(edges)
    return faults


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


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    faults = scan(os.path.abspath(src))
    for f in faults:
        print(f)
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
