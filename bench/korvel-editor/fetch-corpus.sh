#!/usr/bin/env bash
# Fetches the C sources of a few Debian source packages of different styles
# into one folder (default /var/tmp/korvel-corpus), for the real-sources test
# and the benchmark of the source parsing core. They are test input only and
# stay out of the repository. The system's apt configuration is left alone:
# the source index is read with a private list of its own.
#   bench/korvel-editor/fetch-corpus.sh [folder]
set -euo pipefail
target=${1:-${KORVEL_CORPUS_DIR:-/var/tmp/korvel-corpus}}
packages=(zlib lua5.4 sqlite3 bash less)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")

mkdir -p "$target"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/archives/partial"
echo "deb-src $mirror $suite main" > "$work/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=-"
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::Archives=$work/archives"
             -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update -qq
for package in "${packages[@]}"; do
  [ -e "$target/$package/.done" ] && continue
  rm -rf "${target:?}/$package"
  mkdir -p "$work/$package"
  (cd "$work/$package" && apt-get "${apt_options[@]}" source -qq --download-only "$package" >/dev/null)
  mkdir -p "$target/$package"
  for tarball in "$work/$package"/*.orig.tar.[gx]z "$work/$package"/*.orig.tar.bz2; do
    [ -e "$tarball" ] || continue
    tar -xf "$tarball" -C "$target/$package"
  done
  touch "$target/$package/.done"
done
echo "$target"
