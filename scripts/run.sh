#!/usr/bin/env bash
# Installs what is missing, builds the program (only what it needs) and starts it on the
# bundled sample. With no display it runs inside Wine's virtual desktop on an invisible
# Xvfb display and saves a screenshot once the program has started.
#   scripts/run.sh [kavra.exe arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
. "$root/scripts/require.sh"
kavra_require_some wine wineserver winepath xvfb-run xwd convert
build=${KAVRA_BUILD:-$root/build}
# The build's lines go to a log; its end is shown when the build fails.
build_log=$build/run-build.log
mkdir -p "$build"
echo "building kavra.exe (the compiler's output goes to $build_log)"
if ! "$root/scripts/build.sh" windows --target kavra kavra_repositories >"$build_log" 2>&1; then
  echo "the build failed; the end of $build_log:" >&2
  tail -n 40 "$build_log" >&2
  exit 1
fi
. "$root/scripts/wine-env.sh"
kavra_wine_prefix "$build/wineprefix-display" display
exe=$build/windows/bin/kavra.exe
sample=$build/windows/samples/sample.vsp
args=()
if [ $# -eq 0 ] && [ -f "$sample" ]; then
  args+=("$(winepath -w "$sample")")
  echo "opening the bundled sample: $sample"
fi
args+=("$@")

run_dir=$(mktemp -d)
trace=$run_dir/trace.txt
: >"$trace"
export KAVRA_TRACE_FILE
KAVRA_TRACE_FILE=$(winepath -w "$trace")
shot=$build/run-screenshot.png

stop() { wineserver -k 2>/dev/null || true; }
trap 'stop; rm -rf "$run_dir"' EXIT
trap 'echo; echo "stopping"; exit 130' INT TERM

# A wineserver started without the display would keep windows off it.
wineserver -k 2>/dev/null || true
if [ -n "${DISPLAY:-}" ] && [ -n "${KAVRA_VIRTUAL_DESKTOP:-}" ]; then
  where="in Wine's virtual desktop on your display $DISPLAY"
  wine explorer /desktop=kavra,1280x1024 "$exe" "${args[@]}" &
elif [ -n "${DISPLAY:-}" ]; then
  where="on your display $DISPLAY"
  wine "$exe" "${args[@]}" &
else
  where="in Wine's virtual desktop on an invisible Xvfb display (no display is set)"
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    printf "%s\n%s\n" "$DISPLAY" "$XAUTHORITY" >"$0/display"
    wine explorer /desktop=kavra,1280x1024 "$@"; wineserver -w' "$run_dir" "$exe" "${args[@]}" &
fi
pid=$!

# The program writes "started" (or "start-up ended") to its trace when start-up is over.
# The trace has Windows line ends.
traced() { tr -d '\r' <"$trace" 2>/dev/null | grep -q -E "$1"; }
for _ in $(seq 1 600); do
  if traced '^(started|start-up ended)$'; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.2
done
if traced '^started$'; then
  echo "Kavra 10.1 has started $where."
  if [ -z "${DISPLAY:-}" ] && [ -f "$run_dir/display" ]; then
    sleep 1
    { read -r d; read -r a; } <"$run_dir/display"
    if DISPLAY=$d XAUTHORITY=$a xwd -root -silent | convert xwd:- png:"$shot"; then
      echo "screenshot of the window: $shot"
    fi
  fi
  if [ -z "${DISPLAY:-}" ]; then
    echo "No display is set, so this run can only be looked at in the screenshot. To see and use"
    echo "the program, run it where DISPLAY names an X display (a desktop session, ssh -X, a VNC"
    echo "server's display), for example:  DISPLAY=:0 scripts/run.sh"
    echo "and inside Wine's virtual desktop there:  KAVRA_VIRTUAL_DESKTOP=1 DISPLAY=:0 scripts/run.sh"
  fi
  echo "To stop it: close its main window, or press Ctrl+C here."
else
  echo "Kavra 10.1 did not start:" >&2
  tr -d '\r' <"$trace" | grep -v '^$' | tail -n 5 >&2 || true
fi
set +e
wait "$pid"
status=$?
exit $status
