#!/usr/bin/env bash
# Installs the packages, builds everything, runs the configuration generator on the
# bundled sample project (in a scratch copy under the build folder) and then the
# Makefile it generated, which makes the node sources and builds every node.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
BUILD_DIR="$build_dir" "$root/scripts/build.sh"

run_dir="$build_dir/sample-run"
rm -rf "$run_dir"
cp -r "$build_dir/sample-projects/sample" "$run_dir"
cd "$run_dir"
"$build_dir/bin/Loomwright-posix32" sample.tnx
make -C Output all
echo "Generated and built configuration: $run_dir/Output"
