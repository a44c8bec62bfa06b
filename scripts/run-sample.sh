#!/usr/bin/env bash
# Installs the packages, builds what the sample run needs (the target sample_run: the
# designer, the generator, the sample RTOS installation and the sample projects, no
# test program) and takes a scratch copy of the bundled sample project under the
# build folder. A copy from an earlier run is kept, with whatever was changed in it;
# remove the folder to start over from a fresh copy. With a display, opens the
# designer on it. Without one, runs the configuration generator on it and then the
# Makefile it generated, which makes the node sources and builds every node.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
BUILD_DIR="$build_dir" BUILD_TARGET=sample_run "$root/scripts/build.sh"

run_dir="$build_dir/sample-run"
if [ -e "$run_dir" ]; then
  echo "Using the sample project copy in $run_dir; to start over from a fresh copy:"
  echo "    rm -rf $run_dir"
else
  # Copied beside its place and moved there whole: a copy cut short is never kept.
  rm -rf "$run_dir.partial"
  cp -r "$build_dir/sample-projects/sample" "$run_dir.partial"
  mv "$run_dir.partial" "$run_dir"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build_dir/bin/Korvel" "$run_dir/sample.tnx"
fi
cd "$run_dir"
"$build_dir/bin/Loomwright-posix32" sample.tnx
make -C Output all
echo "Generated and built configuration: $run_dir/Output"
echo "No display: to open the designer on the project, run on a desktop"
echo "    $build_dir/bin/Korvel $run_dir/sample.tnx"
