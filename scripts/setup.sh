#!/usr/bin/env bash
# Installs the Debian packages haunt builds with (as root, or through sudo).
set -euo pipefail
packages=(
  build-essential cmake pkg-config libbullet-dev librecast-dev libglm-dev nlohmann-json3-dev
  libsqlite3-dev libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libstb-dev
  fonts-dejavu-core xvfb xauth xdotool libgtest-dev libbenchmark-dev libegl-dev libgles-dev
  libosmesa6-dev mesa-utils libgl1-mesa-dri clang libclang-rt-14-dev clang-format git
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
