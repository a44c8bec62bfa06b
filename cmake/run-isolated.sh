#!/usr/bin/env bash
# Runs one test command with a fresh temporary HOME and XDG_CONFIG_HOME, so no test
# touches a user's settings. With --xvfb the command runs under a virtual X server; with
# --desktop under a virtual X server with a window manager (desktop-session.sh).
set -euo pipefail

display=offscreen
case "${1:-}" in
  --xvfb) display=xvfb; shift ;;
  --desktop) display=desktop; shift ;;
esac

home=$(mktemp -d "${TMPDIR:-/tmp}/toolchain-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

case "$display" in
  xvfb)
    export QT_QPA_PLATFORM=xcb
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    ;;
  desktop)
    "$(dirname "$0")/desktop-session.sh" "$@"
    ;;
  *)
    export QT_QPA_PLATFORM=offscreen
    "$@"
    ;;
esac
