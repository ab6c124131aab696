#!/usr/bin/env bash
# Runs a pictures program on a virtual X display, in a Wine prefix of its own
# with the x11 driver, and checks the result file it writes and the pictures.
# Exits 77 (skipped) when the display tools are missing. Every wait is bounded.
#   pictures_screenshot.sh ROOT PROGRAM OUTPUT_DIR PREFIX RESULT_FILE PICTURE...
set -u
root=$1 exe=$2 out=$3 prefix=$4 result_file=$5
shift 5
pictures=("$@")
. "$root/scripts/wine-env.sh"
[ -f "$exe" ] || { echo "no program at $exe"; exit 1; }
kavra_display_prefix "$prefix" xvfb-run wine winepath timeout
mkdir -p "$out"
for png in "${pictures[@]}"; do rm -f "$out/$png"; done
rm -f "$out/$result_file"
dir=$(winepath -w "$out" 2>/dev/null) || { echo "no Windows name for $out"; exit 1; }
timeout 200 xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  wine explorer /desktop=kavra,1280x1024 "$@" >/dev/null 2>&1
  timeout 20 wineserver -w
' sh "$exe" "$dir"
timeout 20 wineserver -k 2>/dev/null || true
result=$(tr -d '\r' <"$out/$result_file" 2>/dev/null)
if [ "$result" != ok ]; then
  echo "the pictures do not hold what they should:"
  echo "${result:-no result was written}"
  exit 1
fi
for png in "${pictures[@]}"; do
  [ -s "$out/$png" ] || { echo "no picture $png"; exit 1; }
done
echo "pictures in $out"
