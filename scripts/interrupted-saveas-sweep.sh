#!/usr/bin/env bash
# A wide sweep of Save Project As ended by a signal: runs every stop point of the
# command (each file copied, each temporary file, rename and flush of its saves)
# with each of SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXCPU and SIGKILL, in
# parallel shards of korvel_workbench_interruptedsaveas, and prints the counts per
# signal: the members whose copy went (or, for SIGKILL, stayed partial or whole),
# those that ended before the stop point, and those that went wrong.
# Usage: scripts/interrupted-saveas-sweep.sh [shards] (default 2); the build is
# $BUILD_DIR, or ./build. Each shard's full output, with what each wrong member
# left, stays in <build>/interrupted-saveas-sweep/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
shards=${1:-2}
program=$build_dir/bin/korvel_workbench_interruptedsaveas
logs=$build_dir/interrupted-saveas-sweep
rm -rf "$logs"
mkdir -p "$logs"

for ((shard = 0; shard < shards; ++shard)); do
  KORVEL_SAVEAS_SWEEP=$shard/$shards "$root/cmake/run-isolated.sh" "$program" -silent > "$logs/$shard.log" 2>&1 &
done
wait

cat "$logs"/*.log | grep "^member|" | sort > "$logs/members"
awk -F'|' '
  {
    signal = $3; left = $4
    members[signal]++
    if ($5 != "right") wrong[signal]++
    else outcome[signal, left]++
    if (!(signal in seen)) { seen[signal] = 1; order[++n] = signal }
  }
  END {
    printf "%-8s %8s %6s %8s %9s %12s %6s\n", "signal", "members", "gone", "partial", "complete", "not reached", "wrong"
    for (i = 1; i <= n; ++i) {
      s = order[i]
      printf "%-8s %8d %6d %8d %9d %12d %6d\n", s, members[s], outcome[s, "gone"], outcome[s, "partial"],
             outcome[s, "complete"], outcome[s, "not reached"], wrong[s]
      total += members[s]; totalWrong += wrong[s]
    }
    printf "%-8s %8d %6s %8s %9s %12s %6d\n", "all", total, "", "", "", "", totalWrong
  }' "$logs/members"
grep -v '|right$' "$logs/members" | head -20 || true
