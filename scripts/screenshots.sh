#!/usr/bin/env bash
# Builds the screenshot programs and runs each under a virtual X server on the bundled
# sample data, writing one PNG per window into build/screenshots/ (or $BUILD_DIR/screenshots).
#
# A desktop program joins by building a program named <program>_screenshots with
# toolchain_screenshots() (cmake/ToolchainScreenshots.cmake); every such program in
# the build's bin folder is run, with the output folder as its argument.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
out_dir=$build_dir/screenshots

"$root/scripts/install-deps.sh"
[ -f "$build_dir/CMakeCache.txt" ] || cmake -S "$root" -B "$build_dir" -G Ninja
cmake --build "$build_dir" --target screenshots --parallel "$(nproc)"

rm -rf "$out_dir"
mkdir -p "$out_dir"
status=0
for program in "$build_dir"/bin/*_screenshots; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  # A fresh home: no settings of the user's own change the pictures.
  "$root/cmake/run-isolated.sh" --xvfb "$program" "$out_dir" || status=1
done
exit $status
