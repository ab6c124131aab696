#!/usr/bin/env bash
# Runs a Windows test program under Wine for ctest:  wine-start.sh PROGRAM [ARGUMENTS...]
# Under load Wine now and then loses a process at its start: it ends within a fraction
# of a second with a failing status and without a line of output, before the program's
# main ran. Such a start is made again (three tries at most) and, when
# KAVRA_WINE_START_LOG names a file, noted there with its status. A program that wrote
# anything, ended well or ran for longer is never run again.
# Few processes of its own: on a loaded machine every one costs a start.
set -u
out=${TMPDIR:-/tmp}/kavra-wine-start.$$.$RANDOM
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  started=${EPOCHREALTIME/[.,]/}
  wine "$@" >"$out" 2>&1 &
  program=$!
  # ctest ends this script when the test times out: the program goes with it
  (while kill -0 $$ 2>/dev/null; do sleep 1; done; kill -9 "$program" 2>/dev/null) </dev/null >/dev/null 2>&1 &
  watcher=$!
  wait "$program"
  status=$?
  kill "$watcher" 2>/dev/null
  ended=${EPOCHREALTIME/[.,]/}
  elapsed=$(((ended - started) / 1000))
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$elapsed" -ge 2000 ] || [ "$attempt" -eq 3 ]; then
    [ -s "$out" ] && cat "$out"
    if [ "$status" -ne 0 ] && [ ! -s "$out" ]; then
      echo "wine-start: the program ended with status $status after $elapsed ms without output (try $attempt)" >&2
    fi
    exit "$status"
  fi
  if [ -n "${KAVRA_WINE_START_LOG:-}" ]; then
    echo "status $status after $elapsed ms, tried again: $*" >>"$KAVRA_WINE_START_LOG"
  fi
  sleep 0.2
done
