#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run Kelvanto.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-translations-l10n libgl-dev
  libsqlcipher-dev libssl-dev sqlcipher unicode-data
  libqt6sql6-odbc unixodbc-dev tdsodbc odbc-postgresql postgresql
  libqt6sql6-psql libpq-dev
  libxlsxwriter-dev libminizip-dev xdg-utils python3-openpyxl
  libicu-dev dbus-daemon
  fonts-wqy-zenhei
  desktop-file-utils dpkg-dev file lintian appstream shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
