#!/usr/bin/env bash
# Demo of the hourly monitor on a fresh Debian 12 machine, run as root from
# anywhere:   bash tools/demo.sh
# Installs what the build needs, builds, writes demo/ in the repository
# (databases and settings of its own) and starts the monitor on it. With a
# display the monitor runs in the foreground; without one it runs on a virtual
# screen, and demo/screenshot.png shows it after ten seconds.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

demo="$repo/demo"
mkdir -p "$demo/config"
build/bin/make_demo_data --dir "$demo" --config "$demo/config"

runtime="$(mktemp -d)"
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

# The monitor reads the demo's settings only, never the user's own ~/.config.
# The demo database needs no password, so the monitor gets no D-Bus session:
# it neither looks into the user's keyring nor starts a bus that outlives it.
export XDG_CONFIG_HOME="$demo/config"
export XDG_RUNTIME_DIR="$runtime"
export DBUS_SESSION_BUS_ADDRESS="disabled:"
export QT_QPA_PLATFORM=xcb
monitor="$repo/build/bin/Kvadrol_vemta_acs"

if [ -n "${DISPLAY:-}" ]; then
    "$monitor"
    exit
fi

shot="$demo/screenshot.png"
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
    echo "No screenshot was taken" >&2
    exit 1
fi
echo "Screenshot of the monitor: $shot"
