#!/usr/bin/env bash
# Builds everything and runs every test: a private PostgreSQL server on
# loopback and a private Secret Service (credential store) are started for the
# run and stopped afterwards. Run as root on Debian 12 (installs what is missing).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

work=$(mktemp -d /tmp/kvadrol-test.XXXXXX)
chmod 755 "$work"
pg_ctl_cmd=""
cleanup() {
    if [ -n "$pg_ctl_cmd" ]; then
        runuser -u postgres -- $pg_ctl_cmd -m fast stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# ---- PostgreSQL on loopback -------------------------------------------------
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
mkdir -p "$work/pg/data" "$work/pg/sock"
password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
printf '%s\n' "$password" > "$work/pg/pwfile"
chown -R postgres:postgres "$work/pg"
chmod 600 "$work/pg/pwfile"
runuser -u postgres -- "$pgbin/initdb" -D "$work/pg/data" -U postgres \
    --pwfile "$work/pg/pwfile" --auth=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >/dev/null
port=""
for p in $(seq 55432 55532); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
        port=$p
        break
    fi
done
[ -n "$port" ] || { echo "no free port for PostgreSQL" >&2; exit 1; }
pg_ctl_cmd="$pgbin/pg_ctl -D $work/pg/data"
runuser -u postgres -- $pg_ctl_cmd -l "$work/pg/log" -w \
    -o "-p $port -k $work/pg/sock -c listen_addresses=127.0.0.1" start >/dev/null

export KVADROL_TEST_PG="postgresql://127.0.0.1:$port/postgres"
export KVADROL_TEST_PG_USER=postgres
export KVADROL_TEST_PG_PASSWORD="$password"
export KVADROL_REQUIRE_PG=1

# ---- a private session with a credential store ------------------------------
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export KVADROL_REQUIRE_KEYRING=1

# A zone with clock changes, so that a stray local-time conversion fails.
export TZ=Europe/Berlin
export QT_QPA_PLATFORM=offscreen

dbus-run-session -- bash -c '
    set -e
    echo -n kvadrol-tests | gnome-keyring-daemon --login >/dev/null 2>&1
    gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
    export KVADROL_TEST_KEYRING=1
    ctest --test-dir build --output-on-failure -j"$(nproc)"
'
