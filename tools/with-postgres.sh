#!/usr/bin/env bash
# Runs a command with a private PostgreSQL server on loopback, started for it
# and stopped afterwards:   bash tools/with-postgres.sh COMMAND [ARGS...]
# The command finds the server in KVADROL_TEST_PG (postgresql://127.0.0.1:PORT/
# postgres), KVADROL_TEST_PG_USER and KVADROL_TEST_PG_PASSWORD. Run as root on
# Debian 12 with the postgresql package installed (tools/install-deps.sh).
set -euo pipefail

work=$(mktemp -d /tmp/kvadrol-pg.XXXXXX)
chmod 755 "$work"
pg_ctl_cmd=""
cleanup() {
    if [ -n "$pg_ctl_cmd" ]; then
        runuser -u postgres -- $pg_ctl_cmd -m fast stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
mkdir -p "$work/data" "$work/sock"
password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
printf '%s\n' "$password" > "$work/pwfile"
chown -R postgres:postgres "$work"
chmod 600 "$work/pwfile"
runuser -u postgres -- "$pgbin/initdb" -D "$work/data" -U postgres \
    --pwfile "$work/pwfile" --auth=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >/dev/null

# Another run may take the same port at the same moment: the server's own
# bind decides, and a refused start is tried again on another port.
port=""
for attempt in $(seq 1 20); do
    candidate=$((20000 + RANDOM % 40000))
    if runuser -u postgres -- "$pgbin/pg_ctl" -D "$work/data" -l "$work/log" -w -t 30 \
        -o "-p $candidate -k $work/sock -c listen_addresses=127.0.0.1" start >/dev/null 2>&1; then
        port=$candidate
        pg_ctl_cmd="$pgbin/pg_ctl -D $work/data"
        break
    fi
done
if [ -z "$port" ]; then
    echo "PostgreSQL did not start:" >&2
    cat "$work/log" >&2 || true
    exit 1
fi

export KVADROL_TEST_PG="postgresql://127.0.0.1:$port/postgres"
export KVADROL_TEST_PG_USER=postgres
export KVADROL_TEST_PG_PASSWORD="$password"
"$@"
