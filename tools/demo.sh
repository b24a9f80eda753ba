#!/usr/bin/env bash
# Demo of the monitors on a fresh Debian 12 machine, run as root from
# anywhere:   bash tools/demo.sh [--interval] [--no-build]
# Installs what the build needs, builds the programs the demo runs (not the
# tests), writes demo/ in the repository (databases and settings of its own:
# half-hour values of the last weeks, one- and three-minute values of today up
# to the current minute) and starts a monitor on it under the Russian UTF-8
# locale (made when the machine has none). With a display the hourly monitor
# runs in the foreground (with --interval the interval edition); without one
# both run in turn on a virtual screen, and demo/screenshot.png (hourly
# monitor) and demo/screenshot3.png (interval edition) show them after ten
# seconds each. With --no-build nothing is installed, built or made anew: the
# monitor starts again on the programs in build/bin and the data in demo/
# (made only when missing).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

usage() {
    echo "usage: bash tools/demo.sh [--interval] [--no-build]" >&2
    exit 2
}

program=Kvadrol_vemta_acs
build=1
for argument in "$@"; do
    case "$argument" in
        --interval) program=Kvadrol_vemta3_acs ;;
        --no-build) build=0 ;;
        *) usage ;;
    esac
done

demo="$repo/demo"
if [ "$build" = 1 ]; then
    bash tools/install-deps.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # The monitors with what they need beside them (the connection tool they
    # start when they cannot connect, the alarm sound, the report template)
    # and the demo data maker; the tests are built by tools/test.sh.
    cmake --build build -j"$(nproc)" --target Kvadrol_vemta_acs Kvadrol_vemta3_acs \
        vemta_logon_acs alarm_sound report_template make_demo_data
fi
for needed in Kvadrol_vemta_acs Kvadrol_vemta3_acs make_demo_data; do
    if [ ! -x "build/bin/$needed" ]; then
        echo "build/bin/$needed is missing: run bash tools/demo.sh once without --no-build" >&2
        exit 1
    fi
done

if [ "$build" = 1 ] || [ ! -f "$demo/config/Korvane/Vemta_acs.conf" ]; then
    mkdir -p "$demo/config"
    build/bin/make_demo_data --dir "$demo" --config "$demo/config"
fi

# The programs' users work under a Russian locale: month names, decimal
# comma and digit groups as they see them. A fresh machine has none. (Only
# the monitors get it: this shell started before the locale existed.)
if ! locale -a 2>/dev/null | grep -qiE '^ru_RU\.utf-?8$'; then
    echo "Making the locale ru_RU.UTF-8"
    localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
russian=(env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)

runtime="$(mktemp -d)"
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

# The monitors read the demo's settings only, never the user's own
# ~/.config. The demo database needs no password, so a monitor gets no D-Bus
# session: it neither looks into the user's keyring nor starts a bus that
# outlives it.
export XDG_CONFIG_HOME="$demo/config"
export XDG_RUNTIME_DIR="$runtime"
export DBUS_SESSION_BUS_ADDRESS="disabled:"
export QT_QPA_PLATFORM=xcb

if [ -n "${DISPLAY:-}" ]; then
    "${russian[@]}" "$repo/build/bin/$program"
    exit
fi

# Runs a monitor on a virtual screen and saves the screen after ten seconds.
screenshot() {
    local monitor="$repo/build/bin/$1" shot="$demo/$2"
    rm -f "$shot"
    "${russian[@]}" xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        "$1" &
        pid=$!
        sleep 10
        import -window root "$2"
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        true
    ' demo-screen "$monitor" "$shot"
    if [ ! -s "$shot" ]; then
        echo "No screenshot of $1 was taken" >&2
        exit 1
    fi
    echo "Screenshot of $1: $shot"
}

screenshot Kvadrol_vemta_acs screenshot.png
screenshot Kvadrol_vemta3_acs screenshot3.png
