#!/usr/bin/env bash
# Installs the packages, builds everything and takes a scratch copy of the bundled
# sample project under the build folder. With a display, opens the designer on it.
# Without one, runs the configuration generator on it and then the Makefile it
# generated, which makes the node sources and builds every node.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
BUILD_DIR="$build_dir" "$root/scripts/build.sh"

run_dir="$build_dir/sample-run"
rm -rf "$run_dir"
cp -r "$build_dir/sample-projects/sample" "$run_dir"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build_dir/bin/Korvel" "$run_dir/sample.tnx"
fi
cd "$run_dir"
"$build_dir/bin/Loomwright-posix32" sample.tnx
make -C Output all
echo "Generated and built configuration: $run_dir/Output"
echo "No display: to open the designer on the project, run on a desktop"
echo "    $build_dir/bin/Korvel $run_dir/sample.tnx"
