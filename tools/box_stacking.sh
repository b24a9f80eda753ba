#!/usr/bin/env bash
# Where the monitors' boxes stand under a real window manager. Runs each
# monitor on fresh demo data on a virtual screen (Xvfb, 1280x800) with the
# openbox window manager, provokes a box and prints, for every case, the
# window stacking as the window manager keeps it (_NET_CLIENT_LIST_STACKING,
# bottom to top) with each window's title, the window it is transient for
# and the active window; then it tries to close the box from the keyboard
# (the box activated, Enter) and prints the stacking again. Each print has
# its screenshot in the case's folder of the output.
#
#   bash tools/box_stacking.sh [--bin DIR] [--out DIR] [--starts N] [--cases REGEX]
#
# DIR of --bin holds the programs (default build/bin), --out the results
# (default /tmp/box-stacking); --cases runs only the cases whose names match.
# Cases, for both monitors (names start with the program's):
#   start-<value>: a value of the newest metering rows left out ('abc', 9e999),
#                  N starts each (default 1);
#   plan-typed:    "Ввод плановых величин" open, abc typed into a ППП cell, Enter;
#   settings-typed: "Общие настройки" open, abc typed into "Откл, %", another
#                  row clicked;
#   plan-locked:   "Ввод плановых величин" open while the metering file is
#                  locked and the automatic refresh runs (the hourly monitor
#                  refreshes once a minute: that case takes about a minute);
#                  then a click in the dialog, and the dialog closed by
#                  "Отмена" while the box is open;
#   start-then-plan: the box of a value left out open at the start, then
#                  "Ввод плановых величин" opened.
# The clicks are screen positions of the monitors' menus and dialogs at
# 1280x800 with openbox's default theme. Needs Xvfb, openbox, xprop, xdotool,
# import and sqlite3 (apt-get install xvfb openbox x11-utils xdotool
# imagemagick sqlite3) and the Russian locale ru_RU.UTF-8.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$repo/build/bin"
out=/tmp/box-stacking
starts=1
cases=.
while [ $# -gt 0 ]; do
    case "$1" in
        --bin) bin="$(cd "$2" && pwd)"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        --starts) starts="$2"; shift 2 ;;
        --cases) cases="$2"; shift 2 ;;
        *)
            echo "usage: bash tools/box_stacking.sh [--bin DIR] [--out DIR] [--starts N]" \
                "[--cases REGEX]" >&2
            exit 2
            ;;
    esac
done
for tool in Xvfb openbox xprop xdotool import sqlite3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

display=:$((90 + RANDOM % 100))
runtime="$out/runtime"
mkdir -p -m 700 "$runtime"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 50); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >"$out/openbox.log" 2>&1 &
openbox=$!
program_pid=
lock_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$lock_pid" ] && kill "$lock_pid" 2>/dev/null || true
    kill "$openbox" "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1

export XDG_RUNTIME_DIR="$runtime"
export DBUS_SESSION_BUS_ADDRESS="disabled:"
export QT_QPA_PLATFORM=xcb

# The demo data every case starts from a copy of.
master="$out/master"
mkdir -p "$master/config"
"$bin/make_demo_data" --dir "$master" --config "$master/config" >"$out/demo.log"

windows() {
    xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr -d ','
}

# The stacking, bottom to top, with titles, owners and the active window,
# and a screenshot named after `label`.
dump() {
    import -window root "$case_dir/$1.png"
    local active
    active=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p')
    echo "  $1 (bottom to top):"
    for w in $(windows); do
        local name owner
        name=$(xprop -id "$w" _NET_WM_NAME | sed -n 's/^[^=]*= //p')
        owner=$(xprop -id "$w" WM_TRANSIENT_FOR | sed -n 's/.*# //p')
        printf '    %s %s%s%s\n' "$w" "$name" "${owner:+ transient for $owner}" \
            "$([ "$w" = "$active" ] && echo ' [active]' || true)"
    done
}

# The main window: the one that is transient for no other.
main_window() {
    for w in $(windows); do
        if ! xprop -id "$w" WM_TRANSIENT_FOR | grep -q '#'; then
            echo "$w"
            return
        fi
    done
}

# The window titled `title`.
window_named() {
    for w in $(windows); do
        if xprop -id "$w" _NET_WM_NAME | grep -qF "= \"$1\""; then
            echo "$w"
            return
        fi
    done
}

count() {
    windows | wc -w
}

# Waits up to `seconds` for at least `n` managed windows.
wait_windows() {
    local n=$1 seconds=$2
    for _ in $(seq $((seconds * 10))); do
        [ "$(count)" -ge "$n" ] && return 0
        sleep 0.1
    done
    return 1
}

# The topmost window that is not the main window or the dialog: the box.
box_window() {
    local main=$1 dialog=$2
    windows | tr ' ' '\n' | grep -v -e "^$main$" -e "^${dialog:-none}$" | tail -n 1
}

click() {
    xdotool mousemove "$1" "$2" click 1
    sleep 0.7
}

menu_item() {  # "Настройки", then the item at the given height
    click 137 27
    click 200 "$1"
    sleep 1.5
}

run_case() {
    local name=$1 program=$2 prepare=$3 act=$4
    local dir="$out/$name"
    [[ "$name" =~ $cases ]] || return 0
    case_dir="$dir"
    cp -r "$master" "$dir"
    sed -i "s#$master#$dir#g" "$dir/config/Korvane/"*.conf
    export XDG_CONFIG_HOME="$dir/config"
    "$prepare" "$dir"
    echo "== $name"
    env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 "$bin/$program" >"$dir/program.log" 2>&1 &
    program_pid=$!
    if ! wait_windows 1 20; then
        echo "  no window"
    fi
    sleep 6
    "$act" "$dir"
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    if [ -n "$lock_pid" ]; then
        kill "$lock_pid" 2>/dev/null || true
        lock_pid=
    fi
    sleep 1
}

# Closes the box from the keyboard: activated, then Enter.
try_closing() {
    local box=$1
    if [ -z "$box" ]; then
        echo "  no box"
        return
    fi
    xdotool windowactivate "$box" 2>/dev/null || true
    sleep 0.5
    xdotool key Return
    sleep 1
    if windows | grep -qw "$box"; then
        echo "  box $box still open after it was activated and Enter pressed"
    else
        echo "  box $box closed by Enter"
    fi
    dump "after"
}

nothing() { :; }

left_out_text() {
    sqlite3 "$1/metering.db" "
        update buf_v_int set val = 'abc' where rowid in (select rowid from buf_v_int
            order by dd_mm_yyyy desc, n_inter_ras desc limit 3);
        update buf_v_ob set val = 'abc' where rowid in (select rowid from buf_v_ob
            where interv = 3 order by dd_mm_yyyy desc, n_inter desc limit 3);"
}

left_out_inf() {
    sqlite3 "$1/metering.db" "
        update buf_v_int set val = 9e999 where rowid in (select rowid from buf_v_int
            order by dd_mm_yyyy desc, n_inter_ras desc limit 3);
        update buf_v_ob set val = 9e999 where rowid in (select rowid from buf_v_ob
            where interv = 3 order by dd_mm_yyyy desc, n_inter desc limit 3);"
}

automatic_refresh() {
    printf 'AutoRefresh=1\nRefreshTime=1\n' >>"$1/config/Korvane/vemta_Kvadrol.conf"
    printf 'AutoRefresh=1\nRefreshTime=5\n' >>"$1/config/Korvane/vemta_Kvadrol3.conf"
    for f in "$1/config/Korvane/vemta_Kvadrol.conf" "$1/config/Korvane/vemta_Kvadrol3.conf"; do
        grep -q '^\[General\]' "$f" || sed -i '1i [General]' "$f"
    done
}

at_start() {
    local main
    main=$(main_window)
    dump "stacking"
    try_closing "$(box_window "$main" "")"
}

plan_typed() {
    local main dialog
    main=$(main_window)
    menu_item 70
    dialog=$(window_named "Ввод плановых величин")
    click 588 315
    xdotool type abc
    xdotool key Return
    sleep 1.5
    dump "stacking"
    try_closing "$(box_window "$main" "$dialog")"
}

# The first row's "Откл, %" at height `y`, the next row `step` below.
settings_typed() {
    local y=$1 step=$2 main dialog
    main=$(main_window)
    menu_item 48
    dialog=$(window_named "Настройки")
    xdotool mousemove 850 "$y" click --repeat 2 1
    sleep 0.7
    xdotool key ctrl+a
    xdotool type abc
    click 850 $((y + step))
    sleep 1
    dump "stacking"
    try_closing "$(box_window "$main" "$dialog")"
}

settings_typed_Kvadrol_vemta_acs() { settings_typed 211 30; }
settings_typed_Kvadrol_vemta3_acs() { settings_typed 172 29; }

plan_locked() {
    local main dialog
    main=$(main_window)
    menu_item 70
    dialog=$(window_named "Ввод плановых величин")
    click 588 315  # the user types in the dialog
    (echo 'BEGIN EXCLUSIVE;'; sleep 300) | sqlite3 "$1/metering.db" &
    lock_pid=$!
    if ! wait_windows 3 80; then
        echo "  no box within 80 s"
    fi
    sleep 1
    dump "stacking"
    click 620 108  # the user clicks in the dialog
    dump "dialog clicked"
    click 788 749  # "Отмена"
    dump "dialog closed"
    try_closing "$(box_window "$main" "")"
}

start_then_plan() {
    local main dialog
    main=$(main_window)
    dump "at the start"
    menu_item 70
    dialog=$(window_named "Ввод плановых величин")
    dump "plan input opened"
    try_closing "$(box_window "$main" "$dialog")"
}

for edition in Kvadrol_vemta_acs Kvadrol_vemta3_acs; do
    for n in $(seq "$starts"); do
        run_case "$edition-start-abc-$n" "$edition" left_out_text at_start
        run_case "$edition-start-inf-$n" "$edition" left_out_inf at_start
    done
    run_case "$edition-plan-typed" "$edition" nothing plan_typed
    run_case "$edition-settings-typed" "$edition" nothing "settings_typed_$edition"
    run_case "$edition-plan-locked" "$edition" automatic_refresh plan_locked
    run_case "$edition-start-then-plan" "$edition" left_out_text start_then_plan
done
