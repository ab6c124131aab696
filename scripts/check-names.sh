#!/usr/bin/env bash
# Checks the names in the program's own folders (Desktop_Win32/ruDiruz1 but platform/) against
# the rules in .clang-tidy (readability-identifier-naming), over the compile databases of the
# native build and, for the window code, of the Windows build (clang for the mingw-w64 target).
# Each source is checked once, in batches of sources built alike (scripts/check_names.py); a
# header's faults are shown once.
# scripts/check-names.sh [BUILD_DIR]   (the builds must be configured; scripts/build.sh does it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/require.sh"
kavra_require_some clang-tidy-19 python3
build=${1:-${KAVRA_BUILD:-$root/build}}
jobs=${KAVRA_NAMES_JOBS:-$(nproc)}
[ -s "$build/native/compile_commands.json" ] || { echo "check-names: no native build in $build" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

faults=$(python3 "$root/scripts/check_names.py" "$root" "$build" "$jobs" "$work")
read -r checked units split seconds <"$work/stats"
if [ -n "$faults" ]; then
  echo "$faults"
  echo "check-names: $(echo "$faults" | wc -l) name(s) break the rules of .clang-tidy ($checked sources)"
  exit 1
fi
echo "check-names: the names of $checked sources keep the rules ($units units, ${seconds} s)"
