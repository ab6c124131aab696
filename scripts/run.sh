#!/usr/bin/env bash
# Installs what is missing, builds the Windows program and starts it on the bundled sample.
# Under xvfb-run when there is no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${KAVRA_BUILD:-$root/build}
"$root/scripts/build.sh" windows
. "$root/scripts/wine-env.sh"
kavra_wine_prefix "$build/wineprefix-display" display
exe=$build/windows/bin/kavra.exe
sample=$build/windows/samples/sample.vsp
args=()
[ -f "$sample" ] && args+=("$(winepath -w "$sample")")
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$exe" "${args[@]}" "$@"
fi
# A wineserver started without the display would keep windows off it.
wineserver -k 2>/dev/null || true
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'wine "$@"; wineserver -w' wine "$exe" "${args[@]}" "$@"
