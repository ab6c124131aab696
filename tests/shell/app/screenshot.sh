#!/usr/bin/env bash
# Takes a picture of the main window with a project open, under a virtual X
# display and a Wine prefix of its own with the x11 driver, and checks a few
# regions of it. The picture is taken when the program's trace says it has
# started and finished its first idle pass (so it has painted), and once two
# pictures in a row are the same. When PROJECT is "none" the program starts
# with no file and the picture is of the start sheet it shows, taken once the
# trace says the sheet is shown. Exits 77 (skipped) when the display tools are
# missing. Every wait is bounded.
#   screenshot.sh ROOT KAVRA_EXE PROJECT|none OUTPUT_PNG PREFIX
set -u
root=$1 exe=$2 project=$3 out=$4 prefix=$5

. "$root/scripts/wine-env.sh"
[ -f "$exe" ] || { echo "no program at $exe"; exit 1; }
if [ "$project" = none ]; then
  # the sheet is traced before its modal loop has drawn it
  ready='^start sheet: shown.?$' started='^start sheet: shown$' settle=3
else
  [ -f "$project" ] || { echo "no project at $project"; exit 1; }
  ready='^idle:' started='^started$' settle=0
fi

kavra_display_prefix "$prefix" xvfb-run xwd convert cmp wine winepath timeout

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trace=$work/trace.txt
: >"$trace"
export KAVRA_TRACE=$trace KAVRA_SHOT_OUT=$out KAVRA_SHOT_WORK=$work KAVRA_SHOT_READY=$ready KAVRA_SHOT_SETTLE=$settle
KAVRA_TRACE_FILE=$(winepath -w "$trace" 2>/dev/null) || { echo "no Windows name for the trace"; exit 1; }
export KAVRA_TRACE_FILE
mkdir -p "$(dirname "$out")"
rm -f "$out"
args=()
[ "$project" = none ] || args+=("$(winepath -w "$project" 2>/dev/null)")
timeout 200 xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  wine explorer /desktop=kavra,1280x1024 "$@" >/dev/null 2>&1 &
  i=0
  while [ $i -lt 600 ] && ! grep -qE "$KAVRA_SHOT_READY" "$KAVRA_TRACE" && ! grep -qE "^start-up ended.?$" "$KAVRA_TRACE"; do
    sleep 0.2; i=$((i + 1))
  done
  # the trace is written with Windows line ends
  if grep -qE "$KAVRA_SHOT_READY" "$KAVRA_TRACE" && ! grep -qE "^start-up ended.?$" "$KAVRA_TRACE"; then
    sleep "$KAVRA_SHOT_SETTLE"
    # what the program drew may still be on its way to the X server
    xwd -root -silent >"$KAVRA_SHOT_WORK/a.xwd"
    i=0
    while [ $i -lt 50 ]; do
      xwd -root -silent >"$KAVRA_SHOT_WORK/b.xwd"
      cmp -s "$KAVRA_SHOT_WORK/a.xwd" "$KAVRA_SHOT_WORK/b.xwd" && break
      mv "$KAVRA_SHOT_WORK/b.xwd" "$KAVRA_SHOT_WORK/a.xwd"
      sleep 0.2; i=$((i + 1))
    done
    convert "xwd:$KAVRA_SHOT_WORK/a.xwd" "png:$KAVRA_SHOT_OUT"
  fi
  timeout 20 wineserver -k
' sh "$exe" "${args[@]}"
status=$?
timeout 20 wineserver -k 2>/dev/null || true
tr -d '\r' <"$trace" >"$trace.lf" && mv "$trace.lf" "$trace"
if ! grep -q "$started" "$trace"; then
  echo "the program did not start (status $status):"
  tail -n 5 "$trace"
  exit 1
fi
if [ ! -s "$out" ]; then
  echo "no screenshot was taken (status $status)"
  exit 1
fi
echo "screenshot saved: $out"

# The main window's place, as the program traced it: left top right bottom.
read -r left top right bottom < <(sed -n 's/^main window: //p' "$trace" | tail -n 1)
if [ -z "${bottom:-}" ] || [ $((right - left)) -lt 200 ] || [ $((bottom - top)) -lt 200 ]; then
  echo "the trace gives no usable main window place"
  exit 1
fi
# mean and standard deviation (0..1) of a region: WIDTHxHEIGHT+X+Y
region() { convert "$out" -crop "$1" +repage -colorspace Gray -format '%[fx:mean] %[fx:standard_deviation]' info:; }
failed=0
check() { # description, awk condition over m (mean) and s (deviation), region
  local values
  values=$(region "$3")
  if echo "$values" | awk -v cond="$2" '{ m = $1; s = $2; exit !(cond == "text" ? (s > 0.04 && m > 0.45) : (s > 0.04)) }'; then
    echo "ok: $1 ($3: $values)"
  else
    echo "FAILED: $1 ($3: mean and deviation $values)"
    failed=1
  fi
}
w=$((right - left)) h=$((bottom - top))
# the caption and menu bar: the title's text on the caption
check "the main window's caption has its title" any "$((w - 80))x20+$((left + 40))+$((top + 2))"
if [ "$project" = none ]; then
  # the picture with the start sheet up is kept; its content is not checked yet
  exit $failed
fi
# the lower half of the client: the table's rows, dark text on a light ground
check "the activity table shows its rows" text "$((w - 40))x$((h / 3))+$((left + 20))+$((top + h / 2))"
# the table's header and first rows under the toolbar
check "the table's header and first rows" text "$((w - 40))x$((h / 4))+$((left + 20))+$((top + h / 5))"
exit $failed
