#!/bin/bash
# The processor time each thread of a running program uses while it is left alone:
#   bench/vesprin-idle/idle-threads.sh <pid> [seconds]      (default 20 s)
# e.g. for a Vesprin started by hand: bench/vesprin-idle/idle-threads.sh "$(pidof Vesprin)" 30
# Prints per thread the clock ticks (utime + stime of /proc/<pid>/task/<tid>/stat) and the
# processor time to the microsecond (/proc/.../schedstat) over the seconds, and the times
# it woke up; then the sum.
set -euo pipefail
pid=${1:?usage: idle-threads.sh <pid> [seconds]}
seconds=${2:-20}

# tid, ticks, run ns, runs, name (spaces in names become underscores)
reading() {
    local task fields
    for task in /proc/"$pid"/task/*; do
        fields=$(cat "$task/stat" 2>/dev/null) || continue
        fields=${fields##*) }
        read -r -a stat <<<"$fields"
        read -r run _ runs <"$task/schedstat" || continue
        echo "${task##*/} $((stat[11] + stat[12])) $run $runs $(tr ' ' _ <"$task/comm")"
    done | sort
}

before=$(reading)
sleep "$seconds"
after=$(reading)
join <(echo "$before") <(echo "$after") | awk -v s="$seconds" -v hz="$(getconf CLK_TCK)" '
    { ticks = $6 - $2; ms = ($7 - $3) / 1e6; total += ms; totalTicks += ticks
      printf "thread %-7s %-16s %4d ticks %9.3f ms CPU (%.3f %% of a core) %7.2f wake-ups/s\n", $1, $5, ticks, ms, ms / 10 / s, ($8 - $4) / s }
    END { printf "all threads: %d ticks, %.3f ms CPU, %.3f %% of a core over %s s\n", totalTicks, total, total / 10 / s, s }'
