#!/usr/bin/env bash
# Configures and builds the whole toolchain into ./build (or $BUILD_DIR), or only the
# target $BUILD_TARGET with what it needs when that is set.
# Extra arguments go to CMake's configure step, e.g. -DENABLE_SANITIZERS=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" --target "${BUILD_TARGET:-all}" --parallel "$(nproc)"
