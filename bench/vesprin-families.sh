#!/bin/sh
# Runs the placement, shape and arrow family sweeps of a build (built beforehand: the
# targets vesprin-placement-family-bench and vesprin-arrow-family-bench) in parallel shards and
# writes, into the output folder, one file per sweep with one line per member and view
# (the outcome lines of the sweeps, sorted), the members' faults, and a summary of counts
# per family:
#   placement.txt  the placement family's seeds and its fixed sets
#   shapes.txt     every shape family the build knows
#   arrows.txt     the arrow family's seeds and its fixed sets
#   faults.txt     members that could not be surveyed (empty when none)
#   summary.txt    per sweep and family: members and views, right and causal, and the
#                  arrows missing, joining two packets, passing a viewed router, backwards
# Two such folders compare line by line with diff, or sweep by sweep with
#   BUILD/bin/vesprin-placement-family-bench --compare BEFORE/shapes.txt AFTER/shapes.txt
#
#   bench/vesprin-families.sh BUILD_DIR OUT_DIR [JOBS]
# Seeds per sweep: PLACEMENT_SEEDS (100), SHAPE_SEEDS (100 per shape), ARROW_SEEDS (120).
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR OUT_DIR [JOBS]" >&2
    exit 2
fi
build=$1
out=$2
jobs=${3:-4}
placementSeeds=${PLACEMENT_SEEDS:-100}
shapeSeeds=${SHAPE_SEEDS:-100}
arrowSeeds=${ARROW_SEEDS:-120}
shard=25

placement=$build/bin/vesprin-placement-family-bench
arrows=$build/bin/vesprin-arrow-family-bench
for program in "$placement" "$arrows"; do
    if [ ! -x "$program" ]; then
        echo "$program is not built" >&2
        exit 2
    fi
done
export QT_QPA_PLATFORM=offscreen
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One job a line: the sweep it belongs to, a name, the program and its arguments.
seedShards() { # SWEEP NAME PROGRAM SEEDS ARGS...
    sweep=$1 name=$2 program=$3 seeds=$4
    shift 4
    first=1
    while [ "$first" -le "$seeds" ]; do
        count=$((seeds - first + 1))
        [ "$count" -gt "$shard" ] && count=$shard
        echo "$sweep $name-$first $program --first $first --seeds $count $*"
        first=$((first + shard))
    done
}
shapes=$("$placement" --help | sed -n 's/^Shape families: //p' | tr -d ',')
{
    echo "placement placement-sets $placement --named-only"
    seedShards placement placement "$placement" "$placementSeeds" --no-named
    for shape in $shapes; do
        seedShards shapes "$shape" "$placement" "$shapeSeeds" --shape "$shape"
    done
    echo "arrows arrows-sets $arrows --named-only"
    seedShards arrows arrows "$arrows" "$arrowSeeds" --no-named
} > "$work/jobs"

# Each job writes its outcomes and its log; one that cannot survey a member goes on, and
# the faults file tells.
export work
xargs -P "$jobs" -L 1 sh -c 'sweep=$1 name=$2; shift 2; "$@" --outcomes "$work/$sweep.$name.out" > "$work/$sweep.$name.log" 2>&1 || true' job < "$work/jobs"

for sweep in placement shapes arrows; do
    cat "$work/$sweep".*.out 2>/dev/null | LC_ALL=C sort > "$out/$sweep.txt"
done
grep -h "FAULT\|could not be surveyed" "$work"/*.log | LC_ALL=C sort > "$out/faults.txt" || true
cut -d' ' -f2 "$work/jobs" | while read -r name; do
    ls "$work"/*".$name.out" > /dev/null 2>&1 || echo "$name wrote no outcomes" >> "$out/faults.txt"
done

# Per sweep and family (a shape by its name, a fixed set by its own, the drawn seeds as
# one): members, members right, views, views right, views causal, and the arrows.
for sweep in placement shapes arrows; do
    awk -F'\t' -v sweep="$sweep" '
        function count(field) { split(field, part, " "); return part[2] }
        {
            split($1, words, " ")
            family = words[1] == "shape" ? words[2] : words[1] == "set" ? $1 : "seeds"
            views[family]++
            if ($5 == "right") right[family]++
            if ($12 == "causal") causal[family]++
            if (!((family, $1) in seen)) { seen[family, $1] = 1; members[family]++ }
            if ($5 != "right" && !((family, $1) in wrong)) { wrong[family, $1] = 1; membersWrong[family]++ }
            off[family] += count($6)
            missing[family] += count($9)
            joining[family] += count($18)
            passing[family] += count($19)
            backwards[family] += count($13)
        }
        END {
            for (family in views)
                printf "%s\t%s\tmembers %d\tmembers-right %d\tviews %d\tviews-right %d\tviews-causal %d\tnodes-off %d\tmissing %d\tjoining %d\tpassing %d\tbackwards %d\n",
                       sweep, family, members[family], members[family] - membersWrong[family], views[family],
                       right[family], causal[family], off[family], missing[family], joining[family], passing[family],
                       backwards[family]
        }' "$out/$sweep.txt"
done | LC_ALL=C sort > "$out/summary.txt"
cat "$out/summary.txt"
if [ -s "$out/faults.txt" ]; then
    echo "faults: see $out/faults.txt" >&2
    exit 1
fi
