#!/usr/bin/env bash
# Runs the hint balloon pictures program on a virtual X display, in a Wine
# prefix of its own with the x11 driver, and checks the result it writes.
# Exits 77 (skipped) when the display tools are missing. Every wait is bounded.
#   hints_screenshot.sh ROOT PROGRAM OUTPUT_DIR PREFIX
set -u
root=$1 exe=$2 out=$3 prefix=$4
for tool in xvfb-run wine winepath timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "screenshot skipped: $tool is not installed"
    exit 77
  fi
done
[ -f "$exe" ] || { echo "no program at $exe"; exit 1; }
. "$root/scripts/wine-env.sh"
export WINEPREFIX=$prefix
timeout 20 wineserver -k 2>/dev/null || true
timeout 180 bash -c ". '$root/scripts/wine-env.sh'; kavra_wine_prefix '$prefix' display" || { echo "the Wine prefix could not be made"; exit 1; }
timeout 20 wineserver -k 2>/dev/null || true
mkdir -p "$out"
rm -f "$out/table-tooltip.png" "$out/table-hint-balloon.png" "$out/hint-pictures.txt"
dir=$(winepath -w "$out" 2>/dev/null) || { echo "no Windows name for $out"; exit 1; }
timeout 200 xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  wine explorer /desktop=kavra,1280x1024 "$@" >/dev/null 2>&1
  timeout 20 wineserver -w
' sh "$exe" "$dir"
timeout 20 wineserver -k 2>/dev/null || true
result=$(tr -d '\r' <"$out/hint-pictures.txt" 2>/dev/null)
if [ "$result" != ok ]; then
  echo "the pictures do not hold what they should:"
  echo "${result:-no result was written}"
  exit 1
fi
for png in table-tooltip.png table-hint-balloon.png; do
  [ -s "$out/$png" ] || { echo "no picture $png"; exit 1; }
done
echo "pictures in $out"
