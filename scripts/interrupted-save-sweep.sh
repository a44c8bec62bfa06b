#!/usr/bin/env bash
# A wide sweep of the family of interrupted saves: runs the members of seeds
# first .. first+members-1 of korvel_workbench_interruptedsavefamily in parallel
# shards, prints one line per member (seed order), then the counts per user action.
# Usage: scripts/interrupted-save-sweep.sh [members [first-seed [shards]]]
# (defaults 800, 1, 3); the build is $BUILD_DIR, or ./build. The full output of
# each shard, with what each wrong member was told, stays in
# <build>/interrupted-save-sweep/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
members=${1:-800}
first=${2:-1}
shards=${3:-3}
program=$build_dir/bin/korvel_workbench_interruptedsavefamily
logs=$build_dir/interrupted-save-sweep
rm -rf "$logs"
mkdir -p "$logs"

per=$(( (members + shards - 1) / shards ))
for ((shard = 0; shard < shards; ++shard)); do
  count=$(( members - shard * per < per ? members - shard * per : per ))
  [ "$count" -gt 0 ] || break
  KORVEL_SAVE_FAMILY_MEMBERS=$count KORVEL_SAVE_FAMILY_FIRST=$(( first + shard * per )) \
    "$root/cmake/run-isolated.sh" "$program" -silent > "$logs/$shard.log" 2>&1 &
done
wait

cat "$logs"/*.log | grep '^member|' | sort -t'|' -k2,2n | tee "$logs/members" | cut -d'|' -f2-
awk -F'|' '
  BEGIN {
    split("nothing|edits a pending file|edits a placed file|deletes a file|cuts the record|damages the record|copies the folder|moves the folder", order, "|")
  }
  {
    action = $3
    if ($4 == "skipped") { skipped[action]++; next }
    drawn[action]++
    if ($6 ~ /record left/) record[action]++
    if ($4 == "wrong") wrong[action]++
    n = split($5, kinds, ",")
    for (k = 1; k <= n; ++k) faults[action, kinds[k]]++
    for (k = 1; k <= n; ++k) known[kinds[k]] = 1
  }
  END {
    printf "%-22s %6s %7s %6s %8s  %s\n", "action", "drawn", "record", "wrong", "skipped", "members per fault"
    for (a = 1; a <= 8; ++a) {
      action = order[a]; list = ""
      for (kind in known) if ((action, kind) in faults) list = list (list == "" ? "" : ", ") kind " " faults[action, kind]
      printf "%-22s %6d %7d %6d %8d  %s\n", action, drawn[action], record[action], wrong[action], skipped[action], list
      total += drawn[action]; totalRecord += record[action]; totalWrong += wrong[action]; totalSkipped += skipped[action]
    }
    printf "%-22s %6d %7d %6d %8d\n", "all", total, totalRecord, totalWrong, totalSkipped
  }' "$logs/members"
