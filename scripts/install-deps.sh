#!/usr/bin/env bash
# Installs every Debian package the programs, their tests and benchmarks need.
# Safe to run again: apt-get only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config binutils
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
  libqt5svg5-dev libqt5webkit5-dev libqt5opengl5-dev
  libgl1-mesa-dev libglu1-mesa-dev
  libxerces-c-dev xsltproc libxml2-utils
  xvfb xauth fonts-dejavu-core openbox libx11-dev libxtst-dev libxcb1-dev
  qt5-assistant
  libgtest-dev libgmock-dev
  universal-ctags gnat
  libgnatcoll21-dev libxmlada-schema12-dev libaunit22-dev libahven11-dev
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
