#!/usr/bin/env bash
# Runs one case of a program test on a virtual X display, in a Wine prefix of
# its own with the x11 driver, with KAVRA_SHOT_OUT naming the picture the case
# keeps. Passes when the case passed and the picture was written. Exits 77
# (skipped) when the display tools are missing. Every wait is bounded.
#   program_screenshot.sh ROOT TEST_PROGRAM CASE OUTPUT_PNG PREFIX
set -u
root=$1 exe=$2 case=$3 out=$4 prefix=$5
. "$root/scripts/wine-env.sh"
[ -f "$exe" ] || { echo "no program at $exe"; exit 1; }
kavra_display_prefix "$prefix" xvfb-run wine winepath timeout
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$out")"
rm -f "$out"
KAVRA_SHOT_OUT=$(winepath -w "$out" 2>/dev/null) || { echo "no Windows name for $out"; exit 1; }
export KAVRA_SHOT_OUT
report=$(winepath -w "$work/report.xml" 2>/dev/null) || { echo "no Windows name for the report"; exit 1; }
timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  wine explorer /desktop=kavra,1280x1024 "$@" >"'"$work"'/output.txt" 2>&1
  timeout 20 wineserver -w
' sh "$exe" "--gtest_filter=$case" "--gtest_output=xml:$report"
timeout 20 wineserver -k 2>/dev/null || true
if ! grep -q 'tests="1" failures="0"' "$work/report.xml" 2>/dev/null || grep -q '<skipped' "$work/report.xml"; then
  echo "the case did not pass:"
  tr -d '\r' <"$work/report.xml" 2>/dev/null | grep -A3 '<failure\|<skipped' | head -n 40
  exit 1
fi
[ -s "$out" ] || { echo "no picture $out"; exit 1; }
echo "screenshot saved: $out"
