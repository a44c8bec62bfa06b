#!/usr/bin/env bash
# Builds, then writes a picture of every window and dock of the desktop programs,
# opened on the bundled sample data under a virtual X server, into
# build/screenshots/ (or $BUILD_DIR/screenshots/). Each program with a grab program
# in the build takes part; settings go to a scratch folder, not the user's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
BUILD_DIR="$build_dir" "$root/scripts/build.sh"

out="$build_dir/screenshots"
scratch="$build_dir/screenshots-run"
rm -rf "$scratch"
mkdir -p "$out" "$scratch/settings"
export XDG_CONFIG_HOME="$scratch/settings"
cp -r "$build_dir/sample-projects/sample" "$scratch/sample"

# One grab program per line: the program, then its arguments.
grabbers=(
  "KorvelScreenshot $scratch/sample/sample.tnx $out"
  "RolvanScreenshot $build_dir/share/rolvan-demo $out/rolvan-demo.png"
)
for line in "${grabbers[@]}"; do
  read -r -a command <<< "$line"
  program="$build_dir/bin/${command[0]}"
  [ -x "$program" ] || continue
  echo "== ${command[0]}"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "${command[@]:1}"
done
ls -1 "$out"
