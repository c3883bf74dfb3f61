#!/usr/bin/env python3
"""Prints which folder of src/ includes which, and fails when a file includes
a folder its library does not link, when folders include each other in a
circle, or when logic includes a window (logic never links QtWidgets).

usage: check_include_layers.py [repository root]"""
import collections
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
src = os.path.join(root, "src")
WINDOW = re.compile(r"_(dialog|window|widget|view)\.(cpp|h)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_0-9]+)/([^"]+)"')
LIBRARY = re.compile(r"lx_folder_library\(\s*(lx_\w+)([^)]*)\)", re.S)
LINK = re.compile(r"target_link_libraries\(\s*(lx_\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)?([^)]*)\)", re.S)

folders = sorted(d for d in os.listdir(src) if os.path.isfile(os.path.join(src, d, "CMakeLists.txt")))
deps = collections.defaultdict(set)  # target -> targets it links
for folder in folders:
    text = open(os.path.join(src, folder, "CMakeLists.txt"), encoding="utf-8").read()
    for name, args in LIBRARY.findall(text):
        words = args.split()
        ui = False
        deps[name + "_ui"].add(name)
        for w in words:
            if w in ("DEPS", "UI_DEPS"):
                ui = w == "UI_DEPS"
            elif w.startswith("lx_"):
                deps[name + "_ui" if ui else name].add(w)
    for name, args in LINK.findall(text):
        deps[name].update(w for w in args.split() if w.startswith("lx_"))


def closure(target):
    seen, todo = set(), [target]
    while todo:
        t = todo.pop()
        for d in deps.get(t, ()):
            if d not in seen:
                seen.add(d)
                todo.append(d)
    return seen


def folder_of(target):
    return target[3:].removesuffix("_ui")


problems = []
graph = collections.defaultdict(collections.Counter)
for folder in folders:
    for base, dirs, files in os.walk(os.path.join(src, folder)):
        # Programs of their own in a subfolder link what they name.
        if base != os.path.join(src, folder) and os.path.isfile(os.path.join(base, "CMakeLists.txt")):
            dirs[:] = []
            continue
        for name in files:
            if not name.endswith((".h", ".cpp")) or name == "main.cpp":
                continue
            path = os.path.join(base, name)
            window = bool(WINDOW.search(name))
            target = f"lx_{folder}_ui" if window else f"lx_{folder}"
            linked = {folder} | {folder_of(t) for t in closure(target)}
            rel = os.path.relpath(path, root)
            for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                m = INCLUDE.match(line)
                if not m or m.group(1) not in folders:
                    continue
                to = m.group(1)
                if to != folder:
                    graph[folder][to] += 1
                if to not in linked:
                    problems.append(f"{rel}:{number}: includes {to}/ which {target} does not link")
                if not window and WINDOW.search(m.group(2)):
                    problems.append(f"{rel}:{number}: logic includes the window {to}/{m.group(2)}")

# Circles between folders, by a depth-first walk.
state, stack = {}, []


def walk(f):
    state[f] = 1
    stack.append(f)
    for to in sorted(graph[f]):
        if state.get(to) == 1:
            problems.append("circle: " + " -> ".join(stack[stack.index(to):] + [to]))
        elif to not in state:
            walk(to)
    stack.pop()
    state[f] = 2


for f in folders:
    if f not in state:
        walk(f)

for f in folders:
    print(f"{f:11} -> " + ", ".join(f"{to} ({n})" for to, n in sorted(graph[f].items())))
for p in problems:
    print("PROBLEM", p)
sys.exit(1 if problems else 0)
