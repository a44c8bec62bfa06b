#!/usr/bin/env bash
# desktop-session.sh CMD...: runs CMD on a desktop of its own, where users run the
# programs: a virtual X server (Xvfb, on the first free display) with the openbox window
# manager, which draws the windows' frames and closes the active window on Alt+F4.
# CMD sees DISPLAY and QT_QPA_PLATFORM=xcb; its status is the script's. Several sessions
# may run at once; SIGTERM ends CMD and the session.
set -euo pipefail

session=$(mktemp -d "${TMPDIR:-/tmp}/desktop-session.XXXXXX")
server=
manager=
command=
finish() {
  for process in "$command" "$manager" "$server"; do
    [ -n "$process" ] || continue
    kill "$process" 2>/dev/null || true
    wait "$process" 2>/dev/null || true
  done
  rm -rf "$session"
}
trap finish EXIT
trap 'exit 143' TERM INT

# The server writes the display number it took to the pipe given with -displayfd.
mkfifo "$session/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$session/display" 2>"$session/server.log" &
server=$!
read -r -t 30 number <"$session/display" || { echo "desktop-session: Xvfb did not start" >&2; cat "$session/server.log" >&2; exit 1; }
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb

# openbox runs its start-up command once it manages the screen.
HOME="$session" openbox --startup "touch $session/managing" >"$session/manager.log" 2>&1 &
manager=$!
for _ in $(seq 300); do
  [ -e "$session/managing" ] && break
  kill -0 "$manager" 2>/dev/null || { echo "desktop-session: openbox ended" >&2; cat "$session/manager.log" >&2; exit 1; }
  sleep 0.1
done
[ -e "$session/managing" ] || { echo "desktop-session: openbox does not manage the screen" >&2; exit 1; }

"$@" &
command=$!
status=0
wait "$command" || status=$?
command=
exit "$status"
