#!/usr/bin/env bash
# Demo of the monitors on a fresh Debian 12 machine, run as root from
# anywhere:   bash tools/demo.sh [--interval]
# Installs what the build needs, builds, writes demo/ in the repository
# (databases and settings of its own: half-hour values of the last weeks, one-
# and three-minute values of today up to the current minute) and starts a
# monitor on it. With a display the hourly monitor runs in the foreground
# (with --interval the interval edition); without one both run in turn on a
# virtual screen, and demo/screenshot.png (hourly monitor) and
# demo/screenshot3.png (interval edition) show them after ten seconds each.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

program=Kvadrol_vemta_acs
case "${1:-}" in
    "") ;;
    --interval) program=Kvadrol_vemta3_acs ;;
    *)
        echo "usage: bash tools/demo.sh [--interval]" >&2
        exit 2
        ;;
esac

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

demo="$repo/demo"
mkdir -p "$demo/config"
build/bin/make_demo_data --dir "$demo" --config "$demo/config"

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
    "$repo/build/bin/$program"
    exit
fi

# Runs a monitor on a virtual screen and saves the screen after ten seconds.
screenshot() {
    local monitor="$repo/build/bin/$1" shot="$demo/$2"
    rm -f "$shot"
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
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
