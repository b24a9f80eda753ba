#!/usr/bin/env python3
"""The layer check (tools/check_layers.py) on small trees of its own.

  python3 tests/check_layers_test.py --check tools/check_layers.py --repo . \\
      [--qt-headers=DIR] [WidgetIncludes | LinkCycles ...]

Each tree is a clean one the check passes, with one change that breaks a
rule: the check must fail (exit 1) with the line that names the fault.
Without --qt-headers the check finds Qt's include folder itself.
"""

import argparse
import os
import runpy
import shutil
import subprocess
import sys
import tempfile
import types
import unittest

CHECK = None
REPO = None
QT_HEADERS = None

# A clean tree: libraries of core folders (platform/core, platform/spreadsheet,
# common/core) and a widget library above them (common).
TREE = {
    "platform/core/CMakeLists.txt":
        "add_library(base_core STATIC base.h base.cpp)\n"
        "target_link_libraries(base_core PUBLIC Qt6::Core Qt6::Sql)\n",
    "platform/core/base.h": "#pragma once\n#include <QString>\n",
    "platform/core/base.cpp":
        '#include "base.h"\n\n#include <QtCore/QDateTime>\n#include <QSqlQuery>\n',
    "platform/spreadsheet/CMakeLists.txt":
        "add_library(sheet STATIC sheet.h sheet.cpp)\n"
        "target_link_libraries(sheet PUBLIC base_core)\n",
    "platform/spreadsheet/sheet.h": '#pragma once\n#include "platform/core/base.h"\n',
    "platform/spreadsheet/sheet.cpp": '#include "sheet.h"\n',
    "common/core/CMakeLists.txt":
        "add_library(shared_core STATIC shared.h shared.cpp)\n"
        "target_link_libraries(shared_core PUBLIC base_core Qt6::Gui)\n"
        "add_library(shared_config STATIC config.h config.cpp)\n"
        "target_link_libraries(shared_config PUBLIC shared_core)\n",
    "common/core/shared.h":
        '#pragma once\n#include "platform/core/base.h"\n#include <QtGui/QColor>\n',
    "common/core/shared.cpp":
        '#include "shared.h"\n\n'
        "// #include <QWidget> belongs to the widget layer\n"
        "/* and so does\n#include <QtWidgets/QDialog>\n*/\n"
        "#include <vector>\n",
    "common/core/config.h": '#pragma once\n#include "shared.h"\n',
    "common/core/config.cpp": '#include "config.h"\n',
    "common/CMakeLists.txt":
        "add_library(shared_ui STATIC ui.h ui.cpp)\n"
        "target_link_libraries(shared_ui PUBLIC shared_config Qt6::Widgets Qt6::PrintSupport\n"
        "    PRIVATE Qt6::Multimedia)\n",
    "common/ui.h": '#pragma once\n#include "core/config.h"\n#include <QWidget>\n',
    "common/ui.cpp":
        '#include "ui.h"\n#include <QtWidgets/QDialog>\n#include <QtPrintSupport/QPrinter>\n'
        "#include <QSoundEffect>\n",
}


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def appended(files, path, text):
    """The tree with `text` added at the end of `path`, and the number of the
    line it starts on."""
    changed = dict(files)
    changed[path] = files[path] + text + "\n"
    return changed, files[path].count("\n") + 1


def run_check(repo, qt_headers=None):
    """Exit code and output lines of the check; qt_headers None passes the
    folder the test was given."""
    qt_headers = QT_HEADERS if qt_headers is None else qt_headers
    command = [sys.executable, CHECK]
    if qt_headers is not None:
        command.append("--qt-headers=" + qt_headers)
    result = subprocess.run(command + [repo], capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines() + result.stderr.splitlines()


class TreeCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kvadrol-layers-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.count = 0

    def tree(self, files):
        self.count += 1
        root = os.path.join(self.dir, f"tree{self.count}")
        write_tree(root, files)
        return root

    def assertFault(self, root, fault, qt_headers=None):
        code, lines = run_check(root, qt_headers)
        self.assertEqual(code, 1, "\n".join(lines))
        self.assertEqual(len(lines), 1, "\n".join(lines))
        self.assertTrue(lines[0].startswith(fault), f"{lines[0]!r} does not start with {fault!r}")

    def assertPasses(self, root, qt_headers=None):
        code, lines = run_check(root, qt_headers)
        self.assertEqual(code, 0, "\n".join(lines))

    def project_copy(self):
        """The build files and sources of the repository (what the check
        reads), and the check's own reading of them."""
        check = types.SimpleNamespace(**runpy.run_path(CHECK, run_name="check_layers"))
        root = os.path.join(self.dir, "repo")
        for here, dirs, files in os.walk(REPO):
            dirs[:] = [d for d in dirs if d not in check.SKIP_DIRS and not d.startswith("build-")]
            for name in files:
                if name == "CMakeLists.txt" or name.endswith((".h", ".cpp", ".in")):
                    source = os.path.join(here, name)
                    target = os.path.join(root, os.path.relpath(source, REPO))
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    shutil.copyfile(source, target)
        return root, check


def core_fault(path, line, written, module, lib):
    return f"{path}:{line}: includes {written} of {module} in a core unit ({lib})"


class WidgetIncludes(TreeCase):
    # unit, include line, the header as the fault names it, module, library
    CASES = [
        ("common/core/shared.cpp", "#include <QWidget>", "<QWidget>", "QtWidgets", "shared_core"),
        ("common/core/shared.h", "#include <QtWidgets/QDialog>", "<QtWidgets/QDialog>",
         "QtWidgets", "shared_core"),
        ("common/core/config.cpp", "#include <QtPrintSupport/QPrinter>",
         "<QtPrintSupport/QPrinter>", "QtPrintSupport", "shared_config"),
        ("platform/spreadsheet/sheet.cpp", "#include <QtMultimedia/QSoundEffect>",
         "<QtMultimedia/QSoundEffect>", "QtMultimedia", "sheet"),
        ("platform/core/base.cpp", '#include "QtWidgets/QWidget"', '"QtWidgets/QWidget"',
         "QtWidgets", "base_core"),
        ("platform/core/base.h", '#include "QDialog"', '"QDialog"', "QtWidgets", "base_core"),
        ("common/core/shared.cpp", "  #  include<QPrinter>", "<QPrinter>", "QtPrintSupport",
         "shared_core"),
        ("common/core/shared.cpp", "#include <QSoundEffect>", "<QSoundEffect>", "QtMultimedia",
         "shared_core"),
        ("common/core/shared.cpp", "#include <QtMultimediaWidgets/QVideoWidget>",
         "<QtMultimediaWidgets/QVideoWidget>", "QtMultimediaWidgets", "shared_core"),
        ("common/core/shared.cpp", "#include <QtWidgets>", "<QtWidgets>", "QtWidgets",
         "shared_core"),
        ("common/core/shared.cpp", "#include <QtWidgets/qwidget.h>", "<QtWidgets/qwidget.h>",
         "QtWidgets", "shared_core"),
        ("common/core/shared.cpp", "#include <QtCore/../QtWidgets/QWidget>",
         "<QtCore/../QtWidgets/QWidget>", "QtWidgets", "shared_core"),
        ("common/core/shared.cpp", "#include <qt6/QtPrintSupport/QPrinter>",
         "<qt6/QtPrintSupport/QPrinter>", "QtPrintSupport", "shared_core"),
        ("common/core/shared.cpp", "#include \\\n    <QDialog>", "<QDialog>", "QtWidgets",
         "shared_core"),
        ("common/core/shared.cpp", "#include <QAbstractButton> // a button", "<QAbstractButton>",
         "QtWidgets", "shared_core"),
    ]
    # Bare class headers the list names where Qt's headers are not found.
    WITHOUT_QT = [("QWidget", "QtWidgets"), ("QDialog", "QtWidgets"), ("QPrinter", "QtPrintSupport"),
                  ("QSoundEffect", "QtMultimedia"), ("QVideoWidget", "QtMultimediaWidgets")]

    def test_clean_tree_passes_with_widget_includes_above_the_core(self):
        for qt_headers in (None, ""):
            with self.subTest(qt_headers=qt_headers):
                self.assertPasses(self.tree(TREE), qt_headers)

    def test_every_form_of_a_widget_include_in_a_core_unit_fails(self):
        for path, include, written, module, lib in self.CASES:
            with self.subTest(include=include, unit=path):
                files, line = appended(TREE, path, include)
                self.assertFault(self.tree(files), core_fault(path, line, written, module, lib))

    def test_without_qt_headers_the_list_names_the_class_headers(self):
        for name, module in self.WITHOUT_QT:
            with self.subTest(header=name):
                files, line = appended(TREE, "common/core/shared.cpp", f"#include <{name}>")
                self.assertFault(self.tree(files), core_fault("common/core/shared.cpp", line,
                                                              f"<{name}>", module, "shared_core"),
                                 "")

    def test_the_module_folders_found_name_the_headers(self):
        # A Qt of its own: a widget header the list does not know, and a name
        # that QtGui has as well (forwarded there from QtWidgets).
        qt = os.path.join(self.dir, "qt")
        write_tree(qt, {"QtCore/QString": "", "QtGui/QColor": "", "QtGui/qaction.h": "",
                        "QtWidgets/QBrandNewWidget": "", "QtWidgets/qaction.h": ""})
        files, line = appended(TREE, "common/core/shared.cpp", "#include <QBrandNewWidget>")
        self.assertFault(self.tree(files), core_fault("common/core/shared.cpp", line,
                                                      "<QBrandNewWidget>", "QtWidgets",
                                                      "shared_core"), qt)
        files, _ = appended(TREE, "common/core/shared.cpp", "#include <qaction.h>")
        self.assertPasses(self.tree(files), qt)
        # QtMultimedia is not in that Qt: the list still names its headers.
        files, line = appended(TREE, "common/core/shared.cpp", "#include <QSoundEffect>")
        self.assertFault(self.tree(files), core_fault("common/core/shared.cpp", line,
                                                      "<QSoundEffect>", "QtMultimedia",
                                                      "shared_core"), qt)

    def test_a_widget_include_in_a_core_unit_of_this_repository_fails(self):
        root, check = self.project_copy()
        self.assertPasses(root)
        sources, folder, _ = check.read_build(root)
        lib = next(lib for lib in sorted(sources) if check.is_core(folder[lib])
                   and any(f.endswith(".cpp") for f in sources[lib]))
        unit = next(f for f in sources[lib] if f.endswith(".cpp"))
        with open(os.path.join(root, unit), encoding="utf-8") as f:
            line = f.read().count("\n") + 1
        with open(os.path.join(root, unit), "a", encoding="utf-8") as f:
            f.write("#include <QtWidgets/QWidget>\n")
        self.assertFault(root, core_fault(unit, line, "<QtWidgets/QWidget>", "QtWidgets", lib))


class LinkCycles(TreeCase):
    # CMakeLists.txt, lines added, the cycle named (None: no cycle)
    CASES = [
        ("common/core/CMakeLists.txt", "target_link_libraries(shared_core PRIVATE shared_config)",
         "shared_config -> shared_core -> shared_config"),
        ("platform/core/CMakeLists.txt", "target_link_libraries(base_core PUBLIC shared_config)",
         "base_core -> shared_config -> shared_core -> base_core"),
        ("common/core/CMakeLists.txt",
         "add_library(kvadrol::shared ALIAS shared_core)\n"
         "target_link_libraries(base_core PRIVATE $<LINK_ONLY:kvadrol::shared>)",
         "base_core -> shared_core -> base_core"),
        ("platform/spreadsheet/CMakeLists.txt",
         "target_link_libraries(sheet PUBLIC shared_core shared_config)", None),
    ]

    def test_libraries_that_link_each_other_fail(self):
        for path, text, cycle in self.CASES:
            with self.subTest(links=text):
                files, _ = appended(TREE, path, text)
                if cycle is None:
                    self.assertPasses(self.tree(files))
                else:
                    self.assertFault(self.tree(files),
                                     "libraries link each other in a cycle: " + cycle)

    def test_two_libraries_of_one_folder_of_this_repository_in_a_cycle_fail(self):
        root, check = self.project_copy()
        self.assertPasses(root)
        sources, folder, links = check.read_build(root)
        pairs = sorted((folder[a] != folder[b], a, b) for a in sources
                       for b in links.get(a, ()) if b in sources and b != a)
        _, user, used = pairs[0]
        with open(os.path.join(root, folder[used], "CMakeLists.txt"), "a", encoding="utf-8") as f:
            f.write(f"target_link_libraries({used} PUBLIC {user})\n")
        first, second = sorted((user, used))
        self.assertFault(root, f"libraries link each other in a cycle: {first} -> {second} -> "
                               f"{first}")


def main():
    global CHECK, REPO, QT_HEADERS
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", required=True)
    parser.add_argument("--repo", required=True)
    parser.add_argument("--qt-headers")
    args, rest = parser.parse_known_args()
    CHECK, REPO, QT_HEADERS = (os.path.abspath(args.check), os.path.abspath(args.repo),
                               args.qt_headers)
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
