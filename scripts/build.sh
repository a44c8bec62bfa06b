#!/usr/bin/env bash
# Configures and builds the whole toolchain into ./build (or $BUILD_DIR).
# Extra arguments go to CMake's configure step, e.g. -DENABLE_SANITIZERS=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
