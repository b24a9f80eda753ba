#!/usr/bin/env python3
"""A widget include in a core unit does not compile in the build without
widgets.

  python3 tests/core_only_compile_test.py --source REPO [--cmake CMAKE]
      [--generator=GENERATOR] [--cxx COMPILER] [--qt6-dir DIR]

Configures REPO with KVADROL_CORE_ONLY=ON in a folder of its own (nothing is
built), then compiles small units with the flags of every core unit of that
configuration (as its compile_commands.json gives them): Qt's core, GUI and
SQL headers must be found (<QtCore/QString>: Qt's include folder is on the
path), while each unit that includes a header of the widget, print or
multimedia modules must not compile, and must fail on that header. Exit 1 on
any other outcome.
"""

import argparse
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

# Found through the same folders (Qt's include folder among them): preprocessed.
ALLOWED = """#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtSql/QSqlQuery>
#include <QDateTime>
"""
# Headers that must stop the compile, in the forms a unit may write them.
REFUSED = [
    "QtWidgets/QWidget",
    "QWidget",
    "QtWidgets/QDialog",
    "QDialog",
    "QtWidgets/qwidget.h",
    "QtPrintSupport/QPrinter",
    "QtMultimedia/QSoundEffect",
    "QtMultimediaWidgets/QVideoWidget",
]
# Flags of a compile that name its output or dependency file.
WITH_VALUE = {"-o", "-c", "-MF", "-MT", "-MQ"}
ALONE = {"-MD", "-MMD"}


def configure(args, build):
    command = [args.cmake, "-S", args.source, "-B", build, "-DKVADROL_CORE_ONLY=ON",
               "-DKVADROL_TESTS=OFF", "-DKVADROL_BENCH=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
               "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
    if args.generator:
        command += ["-G", args.generator]
    if args.cxx:
        command.append("-DCMAKE_CXX_COMPILER=" + args.cxx)
    if args.qt6_dir:
        command.append("-DQt6_DIR=" + args.qt6_dir)
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("configuring the build without widgets failed:\n" + result.stdout + result.stderr)


def core_unit_flags(build, source):
    """The distinct compile commands of the configuration's own units, each
    without its source, output and dependency files: (folder, arguments)."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    found = {}
    for entry in entries:
        unit = os.path.realpath(entry["file"])
        if not unit.startswith(source + os.sep):
            continue  # generated (moc, resources)
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        kept, skip = [], False
        for word in words:
            if skip:
                skip = False
            elif word in WITH_VALUE:
                skip = True
            elif word not in ALONE and os.path.realpath(os.path.join(entry["directory"], word)) != unit:
                kept.append(word)
        found.setdefault(tuple(kept), (entry["directory"], os.path.relpath(unit, source)))
    return [(directory, list(flags), unit) for flags, (directory, unit) in sorted(found.items())]


def compile_probe(directory, flags, probe, stage="-fsyntax-only"):
    result = subprocess.run(flags + [stage, probe], cwd=directory, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--generator")
    parser.add_argument("--cxx")
    parser.add_argument("--qt6-dir")
    args = parser.parse_args()
    args.source = os.path.realpath(args.source)
    work = tempfile.mkdtemp(prefix="kvadrol-core-only-")
    try:
        build = os.path.join(work, "build")
        configure(args, build)
        commands = core_unit_flags(build, args.source)
        if not commands:
            sys.exit("the build without widgets has no units of its own")
        faults = []
        probe = os.path.join(work, "probe.cpp")
        for directory, flags, unit in commands:
            with open(probe, "w", encoding="utf-8") as f:
                f.write(ALLOWED)
            code, output = compile_probe(directory, flags, probe, "-E")
            if code != 0:
                faults.append(f"with the flags of {unit}, Qt's core, GUI and SQL headers are not "
                              f"found:\n{output}")
                continue
            for header in REFUSED:
                with open(probe, "w", encoding="utf-8") as f:
                    f.write(f"#include <{header}>\n")
                code, output = compile_probe(directory, flags, probe)
                if code == 0:
                    faults.append(f"with the flags of {unit}, #include <{header}> compiles")
                elif header not in output:
                    faults.append(f"with the flags of {unit}, #include <{header}> fails, but not "
                                  f"on that header:\n{output}")
        print(f"{len(commands)} distinct compile commands of core units, "
              f"{len(REFUSED)} widget, print and multimedia headers each")
        for fault in faults:
            print(fault)
        return 1 if faults else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
