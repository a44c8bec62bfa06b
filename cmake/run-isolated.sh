#!/usr/bin/env bash
# Runs one test command with a fresh temporary HOME and XDG_CONFIG_HOME, so no test
# touches a user's settings. With --xvfb the command runs under a virtual X server.
set -euo pipefail

use_xvfb=0
if [ "${1:-}" = "--xvfb" ]; then
  use_xvfb=1
  shift
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/toolchain-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

if [ "$use_xvfb" = 1 ]; then
  unset QT_QPA_PLATFORM
  export QT_QPA_PLATFORM=xcb
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
else
  export QT_QPA_PLATFORM=offscreen
  "$@"
fi
