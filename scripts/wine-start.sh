#!/usr/bin/env bash
# Runs a Windows test program under Wine for ctest:  wine-start.sh PROGRAM [ARGUMENTS...]
# Under load Wine now and then loses a process at its start: it ends within a fraction
# of a second with a failing status and without a line of output, before the program's
# main ran. Such a start is made again (three tries at most) and, when
# KAVRA_WINE_START_LOG names a file, noted there with its status. A program that wrote
# anything, ended well or ran for longer is never run again.
# The output is passed on while the program runs (a run ctest ends at its timeout
# still shows the case it was in). A GoogleTest run that fails ends with a line naming
# its failed cases, or the case it ended in; one that ran no case fails (unless
# GTEST_FILTER, which the programs read, chose the cases).
# KAVRA_CASES, a --gtest_filter pattern, runs those cases in place of the test's own
# choice and shares (scripts/test.sh runs failed cases again so).
# Few processes of its own: on a loaded machine every one costs a start.
set -u
if [ -n "${KAVRA_CASES:-}" ]; then
  arguments=()
  for a in "$@"; do
    case $a in --gtest_filter=*) ;; *) arguments+=("$a") ;; esac
  done
  set -- "${arguments[@]}" "--gtest_filter=$KAVRA_CASES"
  unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX
fi
out=${TMPDIR:-/tmp}/kavra-wine-start.$$.$RANDOM
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  started=${EPOCHREALTIME/[.,]/}
  wine "$@" >"$out" 2>&1 &
  program=$!
  # what the program writes, as it writes it; ends with the program
  tail -q -c +1 -s 0.2 -f --pid="$program" "$out" 2>/dev/null &
  reader=$!
  # ctest ends this script when the test times out: the program goes with it
  (while kill -0 $$ 2>/dev/null; do sleep 1; done; kill -9 "$program" "$reader" 2>/dev/null) </dev/null >/dev/null 2>&1 &
  watcher=$!
  wait "$program"
  status=$?
  wait "$reader"
  kill "$watcher" 2>/dev/null
  ended=${EPOCHREALTIME/[.,]/}
  elapsed=$(((ended - started) / 1000))
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$elapsed" -ge 2000 ] || [ "$attempt" -eq 3 ]; then
    if [ "$status" -ne 0 ] && [ ! -s "$out" ]; then
      echo "wine-start: the program ended with status $status after $elapsed ms without output (try $attempt)" >&2
    elif [ "$status" -ne 0 ]; then
      # GoogleTest's own list of failed cases, or else the last case begun that has no result
      awk -v status="$status" '{ sub(/\r$/, "") }
        /^\[ RUN      \] / { current = substr($0, 14) }
        /^\[ +(OK|FAILED|SKIPPED) +\] / { name = substr($0, 14); sub(/ \([0-9]+ ms\)$/, "", name); sub(/, where .*/, "", name); if (name == current) current = "" }
        listing && /^\[  FAILED  \] / { name = substr($0, 14); sub(/,.*/, "", name); failed = failed " " name }
        /^\[  FAILED  \] [0-9]+ tests?, listed below:$/ { listing = 1 }
        END {
          if (failed != "") print "wine-start: failed cases:" failed
          else if (current != "") print "wine-start: failed cases: " current " (the program ended in it with status " status ")"
        }' "$out"
    fi
    # Wine has been seen to end a program whose cases failed with status 0
    if [ "$status" -eq 0 ] && tr -d '\r' <"$out" | grep -q '^\[  FAILED  \] [0-9]* tests\?, listed below:$'; then
      echo "wine-start: the program ended with status 0 but its cases failed" >&2
      status=1
      awk '{ sub(/\r$/, "") } listing && /^\[  FAILED  \] / { name = substr($0, 14); sub(/,.*/, "", name); failed = failed " " name }
        /^\[  FAILED  \] [0-9]+ tests?, listed below:$/ { listing = 1 }
        END { if (failed != "") print "wine-start: failed cases:" failed }' "$out"
      exit "$status"
    fi
    # (a GTEST_FILTER of one's own may leave a program or a share without a case)
    if [ "$status" -eq 0 ] && [ -z "${GTEST_FILTER:-}${KAVRA_CASES:-}" ] && tr -d '\r' <"$out" | grep -q '^\[==========\] Running 0 tests'; then
      echo "wine-start: no case ran: the filter or the shards match none"
      exit 1
    fi
    exit "$status"
  fi
  if [ -n "${KAVRA_WINE_START_LOG:-}" ]; then
    echo "status $status after $elapsed ms, tried again: $*" >>"$KAVRA_WINE_START_LOG"
  fi
  sleep 0.2
done
