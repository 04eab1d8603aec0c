#!/usr/bin/env bash
# Installs the Debian packages the program needs to build, run and be tested.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libxkbcommon-dev libvulkan-dev libgl-dev
  libxlsxwriter-dev libzip-dev libsodium-dev sqlite3 libsqlite3-dev
  qt6-translations-l10n fonts-noto-cjk poppler-utils xvfb xauth x11-utils imagemagick
  dpkg-dev lintian appstream desktop-file-utils man-db
  cups-daemon cups-client cups-filters printer-driver-cups-pdf
  libreoffice-calc-nogui libreoffice-writer-nogui
  postgresql-15 postgresql-contrib libqt6sql6-psql
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "正在安装缺少的软件包: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
