#!/usr/bin/env bash
# A start that cannot make its main window ends at once with a status other than 0
# and says why: kavra.exe under a Wine prefix of its own whose graphics driver has
# no display to use. Every wait is bounded.
#   start_failure.sh ROOT KAVRA_EXE PREFIX
set -u
root=$1 exe=$2 prefix=$3

command -v wine >/dev/null 2>&1 || { echo "skipped: wine is not installed"; exit 77; }
[ -f "$exe" ] || { echo "no program at $exe"; exit 1; }

. "$root/scripts/wine-env.sh"
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$prefix
timeout 20 wineserver -k 2>/dev/null || true
timeout 180 bash -c ". '$root/scripts/wine-env.sh'; kavra_wine_prefix '$prefix' display" || { echo "the Wine prefix could not be made"; exit 1; }

status=0
for args in "/q" ""; do
  err=$(mktemp)
  timeout 60 wine "$exe" $args >/dev/null 2>"$err"
  code=$?
  if [ "$code" = 124 ]; then
    echo "kavra.exe $args did not end: it waits although it cannot start"; status=1
  elif [ "$code" = 0 ]; then
    echo "kavra.exe $args ended with status 0 although it could not start"; status=1
  elif ! grep -q "The main window could not be created" "$err"; then
    echo "kavra.exe $args ended with $code but did not say why:"; cat "$err"; status=1
  else
    echo "kavra.exe $args: status $code, $(grep 'main window' "$err" | head -n 1)"
  fi
  rm -f "$err"
done
timeout 20 wineserver -k 2>/dev/null || true
exit $status
