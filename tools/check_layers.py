#!/usr/bin/env python3
"""Checks the layers of the code against the build files.

  python3 tools/check_layers.py [REPO]

Reads every CMakeLists.txt for the libraries (add_library with their
sources) and what each links (target_link_libraries), and every source file
of a library for the project's own includes ("folder/file.h"). It fails
(exit 1, one line per fault) when
  - a unit includes a header of a library that its library does not link,
    directly or through what that links;
  - a library of a core folder (one named core, or platform/spreadsheet)
    links a widget library (Qt6::Widgets, or a library that does);
  - the folders include each other in a cycle;
  - a header is in no library, or in two.
Prints a line per library with its folder otherwise.
"""

import os
import re
import sys
from collections import defaultdict

WIDGETS = {"Qt6::Widgets", "Qt6::PrintSupport", "Qt6::Multimedia", "Qt6::Test"}
SKIP_DIRS = {"build", ".git", "demo", "tests", "bench"}


def cmake_files(repo):
    for root, dirs, files in os.walk(repo):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build-")]
        if "CMakeLists.txt" in files:
            yield os.path.join(root, "CMakeLists.txt")


def commands(text, name):
    """The argument lists of every call of `name` in a CMake text."""
    text = re.sub(r"#[^\n]*", "", text)
    for m in re.finditer(r"\b" + name + r"\s*\(", text):
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield text[m.end():i - 1].split()


def read_build(repo):
    sources = {}   # library -> [repo-relative files]
    folder = {}    # library -> repo-relative folder
    links = defaultdict(set)
    for path in cmake_files(repo):
        here = os.path.relpath(os.path.dirname(path), repo)
        text = open(path, encoding="utf-8").read()
        for args in commands(text, "add_library"):
            name, files = args[0], [a for a in args[1:] if a not in ("STATIC", "SHARED", "OBJECT")]
            sources[name] = [os.path.normpath(os.path.join(here, f)) for f in files]
            folder[name] = here
        for args in commands(text, "target_sources"):
            name = args[0]
            files = [a for a in args[1:] if a not in ("PRIVATE", "PUBLIC", "INTERFACE")]
            sources.setdefault(name, []).extend(os.path.normpath(os.path.join(here, f)) for f in files)
        for args in commands(text, "target_link_libraries"):
            links[args[0]].update(a for a in args[1:] if a not in ("PRIVATE", "PUBLIC", "INTERFACE"))
    return sources, folder, links


def closure(lib, links):
    seen, todo = set(), [lib]
    while todo:
        for dep in links.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def includes(path):
    for line in open(path, encoding="utf-8", errors="replace"):
        m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if m:
            yield m.group(1)


def is_core(folder):
    parts = folder.split(os.sep)
    return "core" in parts or folder == os.path.join("platform", "spreadsheet")


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    sources, folder, links = read_build(repo)
    faults = []
    owner = {}
    for lib, files in sources.items():
        for f in files:
            if f.endswith(".h"):
                if f in owner and owner[f] != lib:
                    faults.append(f"{f}: in two libraries, {owner[f]} and {lib}")
                owner[f] = lib
    folder_edges = defaultdict(set)
    for lib, files in sorted(sources.items()):
        reach = closure(lib, links)
        if is_core(folder[lib]):
            widgets = sorted(d for d in reach | {lib}
                             if d in WIDGETS or (d in folder and not is_core(folder[d])))
            if widgets:
                faults.append(f"{lib} ({folder[lib]}) is a core library but links {', '.join(widgets)}")
        for f in files:
            full = os.path.join(repo, f)
            if not os.path.isfile(full):
                continue
            for inc in includes(full):
                candidates = [os.path.normpath(os.path.join(os.path.dirname(f), inc)),
                              os.path.normpath(inc)]
                target = next((c for c in candidates if os.path.isfile(os.path.join(repo, c))), None)
                if target is None:
                    continue  # generated, or outside the project
                dep = owner.get(target)
                if dep is None:
                    faults.append(f"{f}: includes {target}, which is in no library")
                    continue
                if dep != lib and dep not in reach:
                    faults.append(f"{f} ({lib}): includes {target} of {dep}, which {lib} does not link")
                a, b = os.path.dirname(f), os.path.dirname(target)
                if a != b:
                    folder_edges[a].add(b)
    # No cycle between folders.
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(folder_edges.get(node, ())):
            if state.get(nxt) == 1:
                faults.append("folders in a cycle: " + " -> ".join(path + [node, nxt]))
            elif nxt not in state:
                visit(nxt, path + [node])
        state[node] = 2

    for node in sorted(folder_edges):
        if node not in state:
            visit(node, [])
    for fault in faults:
        print(fault)
    if faults:
        return 1
    for lib in sorted(sources):
        print(f"{lib}: {folder[lib]}{' (core)' if is_core(folder[lib]) else ''}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
