#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
. "$root/scripts/require.sh"
kavra_require_all
build=${KAVRA_BUILD:-$root/build}
jobs=${KAVRA_JOBS:-$(nproc)}
status=0
summary=()

run_ctest() { # name dir [ctest args]
  local name=$1 dir=$2; shift 2
  echo "== $name tests"
  local log=$dir/ctest-output.txt
  if ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error "$@" >"$log" 2>&1; then
    :
  else
    status=1
    grep -v -E '^\s+(Start|[0-9]+/[0-9]+ Test)' "$log" | tail -n 200 || true
  fi
  summary+=("$name: $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)")
  grep -E 'tests passed|tests failed' "$log" | tail -n 1
}

# failed_cases log: "test: case case ..." for each failed test whose output names its
# failed GoogleTest cases (scripts/wine-start.sh writes the line).
failed_cases() {
  awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { sub(/.*Test +#[0-9]+: /, ""); test = $1 }
       /^wine-start: failed cases:/ { sub(/^wine-start: failed cases: */, ""); print test ": " $0 }' "$1"
}

# run_ctest_with_retry name dir [ctest args]: tests that fail are run once more; those that
# pass the second time are named in the summary as flaky, those that fail twice fail the run.
# A test is a program or a share of its cases: of one whose output named its failed cases
# only those run again (scripts/wine-start.sh reads KAVRA_CASES); one that ended inside a
# case or ran out of time runs again whole. The summary names the cases too.
run_ctest_with_retry() {
  local name=$1 dir=$2; shift 2
  echo "== $name tests"
  local log=$dir/ctest-output.txt retry_log=$dir/ctest-retry-output.txt
  rm -f "$retry_log"
  if ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error "$@" >"$log" 2>&1; then
    summary+=("$name: $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)")
    grep -E 'tests passed|tests failed' "$log" | tail -n 1
    return
  fi
  local first
  first=$(sed -n '/The following tests FAILED/,$ s/^[[:space:]]*[0-9]\+ - \([^ ]*\) .*/\1/p' "$log" | sort -u)
  echo "failed on the first run: $(echo $first)"
  failed_cases "$log"
  local t cases twice="" flaky=()
  for t in $first; do
    # the named cases, unless the program ended inside one (those after it never ran)
    cases=$(failed_cases "$log" | sed -n "s/^$t: //p" | { grep -v 'the program ended in it' || true; } |
      tr ' ' '\n' | { grep -v '^$' || true; } | paste -sd: -)
    if KAVRA_CASES=$cases ctest --test-dir "$dir" --output-on-failure -R "^$t\$" "$@" >>"$retry_log" 2>&1; then
      flaky+=("$t")
    else
      twice+="$t "
    fi
  done
  [ -z "$twice" ] || status=1
  [ -z "$twice" ] || grep -v -E '^\s+(Start|[0-9]+/[0-9]+ Test)' "$retry_log" | tail -n 200 || true
  local total
  total=$(grep -E 'tests passed|tests failed' "$log" | tail -n 1 | sed 's/.* out of //')
  if [ -n "$twice" ]; then
    summary+=("$name: failed twice: $twice(of $total)")
    summary+=("$name: cases failed on the second run: $(failed_cases "$retry_log" | tr '\n' ';')")
  else
    summary+=("$name: all $total passed")
  fi
  if [ ${#flaky[@]} -gt 0 ]; then
    cases=$(failed_cases "$log" | grep -F -f <(printf '%s: \n' "${flaky[@]}") | tr '\n' ';')
    summary+=("$name: passed only on their second run: ${flaky[*]}${cases:+ (cases that failed first: $cases)}")
  fi
  local shown=1
  [ ${#flaky[@]} -eq 0 ] || shown=$((shown + 1))
  [ -z "$twice" ] || shown=$((shown + 1))
  printf '%s\n' "${summary[@]: -$shown}"
}

echo "== building native (AddressSanitizer, UBSan)"
"$root/scripts/build.sh" native
echo "== building tsan (ThreadSanitizer)"
"$root/scripts/build.sh" tsan
echo "== building fuzz (libFuzzer)"
"$root/scripts/build.sh" fuzz
echo "== building bench (optimised benchmarks; built, not run)"
"$root/scripts/build.sh" bench
echo "== building windows (mingw-w64)"
"$root/scripts/build.sh" windows

# The names of the program's own folders, over the native and Windows compile databases.
echo "== checking names (clang-tidy)"
names_log=$build/check-names-output.txt
if "$root/scripts/check-names.sh" "$build" >"$names_log" 2>&1; then
  :
else
  status=1
  tail -n 100 "$names_log"
fi
summary+=("names: $(tail -n 1 "$names_log")")
tail -n 1 "$names_log"

ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest native "$build/native"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest tsan "$build/tsan" -L concurrency
if [ -n "$(ctest --test-dir "$build/fuzz" -N 2>/dev/null | grep -E 'Total Tests: [1-9]')" ]; then
  run_ctest fuzz "$build/fuzz"
fi

# Windows tests under Wine, with one persistent wineserver for the run.
. "$root/scripts/wine-env.sh"
kavra_wine_prefix "$build/wineprefix"
# A server left running for this prefix (an earlier run stopped halfway) would make -p fail.
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Start Wine's own services now, detached from any pipe ctest would wait on.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
# Fewer jobs than cores: every test is a Wine process running a program's cases (or
# a share of them), and program tests start kavra.exe of their own. A test that
# fails is run once more, so a process that Wine failed to start does not fail the
# run; a real fault fails twice. The summary names the tests that passed only on
# their second run, and their cases.
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
# Starts that Wine lost before the program ran are made again at once (scripts/wine-start.sh).
export KAVRA_WINE_START_LOG=$build/windows/wine-start-retries.log
rm -f "$KAVRA_WINE_START_LOG"
run_ctest_with_retry windows "$build/windows"
if [ -s "$KAVRA_WINE_START_LOG" ]; then
  summary+=("windows: $(wc -l <"$KAVRA_WINE_START_LOG") starts lost by Wine and made again (see $KAVRA_WINE_START_LOG)")
fi
wineserver -k 2>/dev/null || true
trap - EXIT

echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
