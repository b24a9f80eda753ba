#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need, when
# any is missing. Needs root (apt-get).
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-multimedia-dev libqt6sql6-sqlite libqt6sql6-psql
    qt6-translations-l10n locales
    qtkeychain-qt6-dev libsqlite3-dev sqlite3
    libquazip1-qt6-dev libfreexl-dev python3-xlwt python3-openpyxl
    libgtest-dev libgmock-dev libbenchmark-dev
    libpq-dev
    postgresql
    gnome-keyring libsecret-tools dbus dbus-x11
    xvfb xauth imagemagick
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
