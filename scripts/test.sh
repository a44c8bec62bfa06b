#!/usr/bin/env bash
# Installs the packages, builds everything and runs every test through CTest.
# Extra arguments go to CMake's configure step, e.g. -DENABLE_SANITIZERS=ON
# (use another BUILD_DIR for that build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
BUILD_DIR="$build_dir" BUILD_TARGET=all "$root/scripts/build.sh" "$@"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600
