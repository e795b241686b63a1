#!/usr/bin/env python3
"""Folders as layers.

  check_layers.py ROOT zelvaro   every folder of zelvaro/ holding code is a row of
                                 the layer table in docs/architecture.md; a file
                                 includes only headers of its own row or rows
                                 listed before it, the CMake libraries of a folder
                                 link only such folders, and no folders include
                                 each other, directly or around a circle
  check_layers.py ROOT korvax    no folders of korvax/ include each other
  check_layers.py --self-test    the checks on small trees made for the purpose

Prints one line per fault and exits with 1 when there is any.
"""

import os
import re
import sys
import tempfile

SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TABLE_ROW = re.compile(r"^\|([^|]*)\|([^|]*)\|")
BACKTICKED = re.compile(r"`([^`]+)`")
CMAKE_CALL = re.compile(r"\b(zlv_library|target_link_libraries)\s*\(([^)]*)\)", re.S)
CMAKE_KEYWORDS = {"SOURCES", "DEPS", "PUBLIC", "PRIVATE", "INTERFACE"}


def source_files(root, tree):
    for folder, dirs, files in os.walk(os.path.join(root, tree)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(folder, name), root)


def folder_of(path):
    return os.path.dirname(path)


def includes_of(root, path, tree):
    """(line number, included path) of every include of a header of the tree."""
    found = []
    with open(os.path.join(root, path), encoding="latin-1") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match and match.group(1).startswith(tree + "/"):
                found.append((number, match.group(1)))
    return found


def layer_table(root, tree):
    """Folder -> row number, from the table of docs/architecture.md, lowest row first."""
    ranks = {}
    row = 0
    with open(os.path.join(root, "docs", "architecture.md"), encoding="utf-8") as text:
        for line in text:
            match = TABLE_ROW.match(line)
            if not match:
                continue
            folders = [f.rstrip("/") for f in BACKTICKED.findall(match.group(2))
                       if f.startswith(tree + "/") and f.endswith("/")]
            if not folders:
                continue
            row += 1
            for folder in folders:
                ranks.setdefault(folder, row)
    return ranks


def circles(edges):
    """The strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def node_of(path, tree):
    # A file at the top of the tree (the engine's export header, the library's
    # composition) stands for itself: the top is no folder among the others.
    folder = folder_of(path)
    return path if folder == tree else folder


def include_graph(root, tree):
    """Folder -> {included folder: first 'file:line' that includes it}."""
    edges = {}
    for path in source_files(root, tree):
        for number, header in includes_of(root, path, tree):
            source, target = node_of(path, tree), node_of(header, tree)
            if source != target:
                edges.setdefault(source, {}).setdefault(target, f"{path}:{number}")
    return edges


def circle_faults(edges, tree):
    faults = []
    for group in circles(edges):
        ties = [f"{a} -> {b} ({edges[a][b]})" for a in group for b in sorted(edges.get(a, {})) if b in group]
        faults.append(f"{tree}: folders include each other: {', '.join(group)}: " + "; ".join(ties))
    return faults


def cmake_libraries(root, tree):
    """Library -> folder, and (folder, library, linked names) of every link."""
    owners, links = {}, []
    for folder, dirs, files in os.walk(os.path.join(root, tree)):
        dirs.sort()
        if "CMakeLists.txt" not in files:
            continue
        relative = os.path.relpath(folder, root)
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as text:
            body = re.sub(r"#[^\n]*", "", text.read())
        for call, arguments in CMAKE_CALL.findall(body):
            words = arguments.split()
            if not words:
                continue
            name = words[0]
            if call == "zlv_library":
                owners[name] = relative
                deps = words[words.index("DEPS") + 1:] if "DEPS" in words else []
            else:
                deps = words[1:]
            links.append((relative, name, [d for d in deps if d not in CMAKE_KEYWORDS]))
    return owners, links


def check_layers(root, tree):
    faults = []
    ranks = layer_table(root, tree)
    if not ranks:
        return [f"docs/architecture.md: no row of the layer table names a folder of {tree}/"]
    for folder in sorted(ranks):
        if not os.path.isdir(os.path.join(root, folder)):
            faults.append(f"docs/architecture.md: the layer table names {folder}/, which does not exist")
    for path in source_files(root, tree):
        own = folder_of(path)
        if own not in ranks:
            faults.append(f"{path}: its folder {own}/ is not a row of the layer table in docs/architecture.md")
            continue
        for number, header in includes_of(root, path, tree):
            target = folder_of(header)
            if ranks.get(target, 0) > ranks[own]:
                faults.append(f"{path}:{number}: includes {header}, a folder above {own}/ in the layer table")
    owners, links = cmake_libraries(root, tree)
    for folder, name, deps in links:
        own = ranks.get(folder)
        for dep in deps:
            target = owners.get(dep)
            if own is not None and target is not None and ranks.get(target, 0) > own:
                faults.append(f"{folder}/CMakeLists.txt: {name} links {dep} of {target}/, a folder above {folder}/")
    faults += circle_faults(include_graph(root, tree), tree)
    return faults


def check_circles(root, tree):
    return circle_faults(include_graph(root, tree), tree)


def write(root, path, text):
    os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
    with open(os.path.join(root, path), "w", encoding="utf-8") as out:
        out.write(text)


def self_test():
    """Each fault the checks exist for, planted in a small tree, is reported; a tidy tree passes."""
    table = ("| layer | folder | owns |\n|---|---|---|\n"
             "| low | `app/low/` | x |\n| high | `app/high/`, `app/side/` | y |\n")
    tidy = {
        "docs/architecture.md": table,
        "app/low/a.h": "#pragma once\n",
        "app/high/b.cpp": '#include "app/low/a.h"\n#include "app/side/c.h"\n',
        "app/side/c.h": '#include "app/low/a.h"\n',
        "app/low/CMakeLists.txt": "zlv_library(app_low SOURCES a.cpp DEPS platform)\n",
        "app/high/CMakeLists.txt": "zlv_library(app_high SOURCES b.cpp\n  DEPS app_low app_side)\n",
        "app/side/CMakeLists.txt": "zlv_library(app_side SOURCES c.cpp DEPS app_low)\n",
    }
    cases = [
        ("tidy tree", {}, "layers", None),
        ("upward include", {"app/low/a.h": '#include "app/high/b.h"\n'}, "layers", "app/low/a.h:1: includes app/high/b.h"),
        ("folder not in the table", {"app/new/d.h": ""}, "layers", "app/new/ is not a row"),
        ("stale row", {"docs/architecture.md": table + "| gone | `app/gone/` | z |\n"}, "layers", "app/gone/, which does not exist"),
        ("circle in one row", {"app/side/c.h": '#include "app/high/b.h"\n'}, "layers", "folders include each other: app/high, app/side"),
        ("upward link", {"app/low/CMakeLists.txt": "zlv_library(app_low SOURCES a.cpp\n  DEPS app_high)\n"}, "layers", "app_low links app_high"),
        ("upward link of a program", {"app/low/CMakeLists.txt": "target_link_libraries(tool PRIVATE app_side)\n"}, "layers", "tool links app_side"),
        ("commented link", {"app/low/CMakeLists.txt": "# links app_high\nzlv_library(app_low SOURCES a.cpp)\n"}, "layers", None),
        ("circle of three", {"app/low/a.h": '#include "app/side/c.h"\n', "app/side/c.h": '#include "app/high/b.h"\n'}, "circles", "app/high, app/low, app/side"),
        ("files at the top", {"app/top.cpp": '#include "app/high/b.h"\n', "app/top.h": "",
                              "app/low/a.h": '#include "app/top.h"\n'}, "circles", None),
        ("includes of other trees", {"app/low/a.h": '#include "lib/high/b.h"\n#include <app/high/b.h>\n'}, "layers", None),
    ]
    failed = 0
    for name, changes, check, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**tidy, **changes}.items():
                write(root, path, text)
            faults = check_layers(root, "app") if check == "layers" else check_circles(root, "app")
        if expected is None:
            ok = not faults
        else:
            ok = any(expected in fault for fault in faults)
        if not ok:
            failed += 1
            print(f"self-test '{name}': expected {expected or 'no fault'}, got {faults}")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 3 or argv[2] not in ("zelvaro", "korvax"):
        print(__doc__)
        return 2
    root, tree = argv[1], argv[2]
    faults = check_layers(root, tree) if tree == "zelvaro" else check_circles(root, tree)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
