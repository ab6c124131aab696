#!/usr/bin/env bash
# Runs Windows tests of an existing build under Wine, with the set-up test.sh uses.
#   scripts/wine-tests.sh [ctest arguments, e.g. -R presenter -j8]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/require.sh"
kavra_require_some wine wineserver ctest
build=${KAVRA_BUILD:-$root/build}
. "$root/scripts/wine-env.sh"
kavra_wine_prefix "$build/wineprefix"
# A server left running for this prefix (an earlier run stopped halfway) would make -p fail.
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's own services start now, detached from the pipe ctest would wait on.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
# Starts that Wine lost before the program ran are made again (scripts/wine-start.sh).
export KAVRA_WINE_START_LOG=$build/windows/wine-start-retries.log
rm -f "$KAVRA_WINE_START_LOG"
status=0
ctest --test-dir "$build/windows" --output-on-failure "$@" || status=$?
if [ -s "$KAVRA_WINE_START_LOG" ]; then
  echo "starts lost by Wine and made again:"
  cat "$KAVRA_WINE_START_LOG"
fi
exit $status
