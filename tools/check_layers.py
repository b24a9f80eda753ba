#!/usr/bin/env python3
"""Checks the layers of the code against the build files.

  python3 tools/check_layers.py [--qt-headers DIR] [REPO]

Reads every CMakeLists.txt for the libraries (add_library with their
sources) and what each links (target_link_libraries), and every source file
of a library for its includes. It fails (exit 1, one line per fault) when
  - a unit includes a header of a library that its library does not link,
    directly or through what that links;
  - a core unit (a source or header of a library of a core folder: one named
    core, or platform/spreadsheet) includes a header of Qt's widget, print or
    multimedia modules, in any form: <QtWidgets/QDialog>, <QDialog>,
    "QtPrintSupport/QPrinter", <QtMultimedia>;
  - a library of a core folder links a widget library (Qt6::Widgets, or a
    library that does);
  - libraries link each other in a cycle, or folders include each other in
    a cycle;
  - a header is in no library, or in two.
Prints a line per library with its folder otherwise.

The modules are known by their folders (QtWidgets, QtPrintSupport, every
QtMultimedia... and every Qt...Widgets module). The bare class headers
(<QDialog>) are the files of those folders in Qt's include folder: DIR, or
where Debian and others install it when --qt-headers is not given. Names that
a module without widgets has as well are not counted. A module whose folder
is not there is known by the list tools/widget_headers.txt; --qt-headers ""
uses that list alone.
"""

import argparse
import glob
import os
import posixpath
import re
import sys
from collections import defaultdict, deque

WIDGETS = {"Qt6::Widgets", "Qt6::PrintSupport", "Qt6::Multimedia", "Qt6::Test"}
SKIP_DIRS = {"build", ".git", "demo", "tests", "bench"}
# Qt's widget, print and multimedia modules, by the name of their folder.
WIDGET_MODULE = re.compile(r"Qt(PrintSupport|Multimedia\w*|\w*Widgets)")
HEADER_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "widget_headers.txt")
QT_HEADER_PLACES = ("/usr/include/qt6", "/usr/include/*/qt6", "/usr/local/include/qt6")
LINK_KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE", "LINK_PRIVATE", "LINK_PUBLIC",
                 "LINK_INTERFACE_LIBRARIES", "debug", "optimized", "general"}
LIBRARY_KEYWORDS = {"STATIC", "SHARED", "OBJECT", "MODULE", "INTERFACE", "EXCLUDE_FROM_ALL"}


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


def link_target(arg):
    """The target a link argument names ($<LINK_ONLY:x> names x), or None."""
    m = re.fullmatch(r"\$<[A-Z_]+:([\w:.+-]+)>", arg)
    if m:
        return m.group(1)
    return None if arg in LINK_KEYWORDS or "$" in arg else arg


def read_build(repo):
    sources = {}   # library -> [repo-relative files]
    folder = {}    # library -> repo-relative folder
    links = defaultdict(set)
    alias = {}
    for path in cmake_files(repo):
        here = os.path.relpath(os.path.dirname(path), repo)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for args in commands(text, "add_library"):
            if not args or "IMPORTED" in args:
                continue
            if len(args) == 3 and args[1] == "ALIAS":
                alias[args[0]] = args[2]
                continue
            name, files = args[0], [a for a in args[1:] if a not in LIBRARY_KEYWORDS]
            sources[name] = [os.path.normpath(os.path.join(here, f)) for f in files]
            folder[name] = here
        for args in commands(text, "target_sources"):
            name = args[0]
            files = [a for a in args[1:] if a not in ("PRIVATE", "PUBLIC", "INTERFACE")]
            sources.setdefault(name, []).extend(os.path.normpath(os.path.join(here, f)) for f in files)
        for args in commands(text, "target_link_libraries"):
            links[args[0]].update(t for t in map(link_target, args[1:]) if t)
    resolved = defaultdict(set)
    for lib, deps in links.items():
        resolved[alias.get(lib, lib)].update(alias.get(d, d) for d in deps)
    return sources, folder, resolved


def closure(lib, links):
    seen, todo = set(), [lib]
    while todo:
        for dep in links.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def cycles(graph):
    """One cycle (a list of nodes, the first repeated at the end) for each
    group of nodes that reach each other, smallest node first."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def strong(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                strong(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.add(member)
                if member == node:
                    break
            groups.append(group)

    for node in sorted(graph):
        if node not in index:
            strong(node)
    found = []
    for group in groups:
        start = min(group)
        if len(group) == 1 and start not in graph.get(start, ()):
            continue
        # The shortest way from start back to start inside the group.
        came_from, todo = {}, deque([start])
        while todo:
            node = todo.popleft()
            if start in graph.get(node, ()):
                path = [node]
                while path[-1] != start:
                    path.append(came_from[path[-1]])
                found.append(path[::-1] + [start])
                break
            for nxt in sorted(graph.get(node, ())):
                if nxt in group and nxt not in came_from and nxt != start:
                    came_from[nxt] = node
                    todo.append(nxt)
    return sorted(found)


def without_comments(text):
    """The text with its comments blanked, lines kept where they were."""
    def blank(m):
        s = m.group(0)
        return s if s[0] in "\"'" else re.sub(r"[^\n]", " ", s)
    return re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|/\*.*?\*/|//[^\n]*',
                  blank, text, flags=re.S)


def includes(path):
    """(line number, '<' or '"', header) of every include of a file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = without_comments(f.read()).split("\n")
    number = 0
    while number < len(lines):
        start, line = number + 1, lines[number]
        while line.endswith("\\") and number + 1 < len(lines):
            number += 1
            line = line[:-1] + lines[number]
        number += 1
        m = re.match(r'\s*#\s*include(?:_next)?\s*([<"])([^>"]+)[>"]', line)
        if m:
            yield start, m.group(1), m.group(2).strip()


def qt_header_folders(given):
    """Qt's include folders (those holding QtCore) to read the modules from."""
    if given is not None:
        places = [given] if given else []
    else:
        places = [p for pattern in QT_HEADER_PLACES for p in sorted(glob.glob(pattern))]
    return [p for p in places if os.path.isdir(os.path.join(p, "QtCore"))]


class WidgetHeaders:
    """Which includes name a header of a widget, print or multimedia module."""

    def __init__(self, qt_folders):
        self.folders = []   # real paths of the module folders found
        bare, elsewhere, found = {}, set(), set()
        for root in qt_folders:
            for module in sorted(os.listdir(root)):
                path = os.path.join(root, module)
                if not os.path.isdir(path):
                    continue
                names = [n for n in os.listdir(path) if os.path.isfile(os.path.join(path, n))]
                if WIDGET_MODULE.fullmatch(module):
                    found.add(module)
                    self.folders.append(os.path.realpath(path))
                    for name in names:
                        bare.setdefault(name, module)
                else:
                    elsewhere.update(names)
        with open(HEADER_LIST, encoding="utf-8") as f:
            listed = [line.strip() for line in f]
        for line in listed:
            if line and not line.startswith("#"):
                module, name = line.split("/")
                if module not in found:
                    bare.setdefault(name, module)
        self.bare = {name: module for name, module in bare.items() if name not in elsewhere}

    def module_of(self, header, resolved=None):
        """The module of an include's header, or None. `resolved` is the file
        a "..." include found in the project, if any."""
        if resolved is not None:
            real = os.path.realpath(resolved)
            return next((os.path.basename(f) for f in self.folders
                         if real.startswith(f + os.sep)), None)
        parts = posixpath.normpath(header.replace("\\", "/")).split("/")
        module = next((p for p in parts if WIDGET_MODULE.fullmatch(p)), None)
        if module is None and len(parts) == 1:
            module = self.bare.get(parts[0])
        return module


def is_core(folder):
    parts = folder.split(os.sep)
    return "core" in parts or folder == os.path.join("platform", "spreadsheet")


def main():
    parser = argparse.ArgumentParser(description="Checks the layers of the code.")
    parser.add_argument("repo", nargs="?",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--qt-headers", metavar="DIR",
                        help="Qt's include folder (the one holding QtCore); \"\" for none")
    args = parser.parse_args()
    repo = os.path.abspath(args.repo)
    widget_headers = WidgetHeaders(qt_header_folders(args.qt_headers))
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
            core_unit = is_core(folder[lib]) or is_core(os.path.dirname(f))
            for line, kind, inc in includes(full):
                target = None
                if kind == '"':
                    candidates = [os.path.normpath(os.path.join(os.path.dirname(f), inc)),
                                  os.path.normpath(inc)]
                    target = next((c for c in candidates
                                   if os.path.isfile(os.path.join(repo, c))), None)
                if core_unit:
                    written = f"<{inc}>" if kind == "<" else f'"{inc}"'
                    module = widget_headers.module_of(
                        inc, None if target is None else os.path.join(repo, target))
                    if module:
                        faults.append(f"{f}:{line}: includes {written} of {module} in a core unit "
                                      f"({lib}): the core layers have no widgets, printing or "
                                      f"multimedia")
                if target is None:
                    continue  # a system or Qt header, generated, or outside the project
                dep = owner.get(target)
                if dep is None:
                    faults.append(f"{f}: includes {target}, which is in no library")
                    continue
                if dep != lib and dep not in reach:
                    faults.append(f"{f} ({lib}): includes {target} of {dep}, which {lib} does not link")
                a, b = os.path.dirname(f), os.path.dirname(target)
                if a != b:
                    folder_edges[a].add(b)
    library_edges = {lib: {d for d in links.get(lib, ()) if d in sources} for lib in sources}
    for cycle in cycles(library_edges):
        faults.append("libraries link each other in a cycle: " + " -> ".join(cycle))
    for cycle in cycles(folder_edges):
        faults.append("folders in a cycle: " + " -> ".join(cycle))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    for lib in sorted(sources):
        print(f"{lib}: {folder[lib]}{' (core)' if is_core(folder[lib]) else ''}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
