#!/usr/bin/env bash
# Takes a picture of the main window with SAMPLE open (or, when SAMPLE is no file,
# with nothing open), under a virtual
# X display and a Wine prefix of its own with the x11 driver. Exits 77 (skipped)
# when the display tools are missing. Every wait is bounded.
#   screenshot.sh ROOT KAVRA_EXE SAMPLE OUTPUT_PNG PREFIX
set -u
root=$1 exe=$2 sample=$3 out=$4 prefix=$5

for tool in xvfb-run xwd convert wine timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "screenshot skipped: $tool is not installed"
    exit 77
  fi
done
[ -f "$exe" ] || { echo "no program at $exe"; exit 1; }

. "$root/scripts/wine-env.sh"
export WINEPREFIX=$prefix
# a wineserver started without the display would keep the windows off it
timeout 20 wineserver -k 2>/dev/null || true
timeout 180 bash -c ". '$root/scripts/wine-env.sh'; kavra_wine_prefix '$prefix' display" || { echo "the Wine prefix could not be made"; exit 1; }
timeout 20 wineserver -k 2>/dev/null || true

mkdir -p "$(dirname "$out")"
rm -f "$out"
args=()
[ -f "$sample" ] && args+=("$(winepath -w "$sample" 2>/dev/null)")
export KAVRA_SHOT_OUT=$out KAVRA_SHOT_WAIT=${KAVRA_SHOT_WAIT:-10}
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  wine explorer /desktop=kavra,1280x1024 "$@" >/dev/null 2>&1 &
  sleep "${KAVRA_SHOT_WAIT:-10}"
  xwd -root -silent | convert xwd:- png:"$KAVRA_SHOT_OUT"
  timeout 20 wineserver -k
' sh "$exe" "${args[@]}"
status=$?
timeout 20 wineserver -k 2>/dev/null || true
if [ -s "$out" ]; then
  echo "screenshot saved: $out"
  exit 0
fi
echo "no screenshot was taken (status $status)"
exit 1
