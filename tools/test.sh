#!/usr/bin/env bash
# Builds everything and runs every test: a private PostgreSQL server on
# loopback and a private Secret Service (credential store) are started for the
# run and stopped afterwards. Run as root on Debian 12 (installs what is missing).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if [ -z "${KVADROL_TESTS_BUILT:-}" ]; then
    bash tools/install-deps.sh
    # The layers without widgets alone first, with no Qt Widgets configured:
    # a widget include in a core unit stops the run here.
    cmake -S . -B build-core -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVADROL_CORE_ONLY=ON
    cmake --build build-core -j"$(nproc)"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j"$(nproc)"
    export KVADROL_TESTS_BUILT=1
fi

# Every test run gets a private PostgreSQL server (tools/with-postgres.sh) and
# a private session with a credential store; this script re-runs itself inside
# the server's run.
if [ -z "${KVADROL_TEST_PG:-}" ]; then
    exec bash tools/with-postgres.sh bash "$0" "$@"
fi
export KVADROL_REQUIRE_PG=1

work=$(mktemp -d /tmp/kvadrol-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

# ---- a private session with a credential store ------------------------------
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export KVADROL_REQUIRE_KEYRING=1
# Test workbooks of this run, apart from those of other runs on this build.
export KVADROL_RUN_WORKBOOKS="$work/workbooks"

# A zone with clock changes, so that a stray local-time conversion fails.
export TZ=Europe/Berlin
export QT_QPA_PLATFORM=offscreen

dbus-run-session -- bash -c '
    set -e
    echo -n kvadrol-tests | gnome-keyring-daemon --login >/dev/null 2>&1
    gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
    export KVADROL_TEST_KEYRING=1
    # The tests of the core-only build (when it was built), then all tests.
    if [ -f build-core/CTestTestfile.cmake ]; then
        ctest --test-dir build-core --output-on-failure -j"$(nproc)"
    fi
    ctest --test-dir build --output-on-failure -j"$(nproc)"
'
