#!/usr/bin/env bash
# Runs report_print_timing against the PDF printer of a CUPS server of its
# own and adds the time until the whole PDF is out; checks that it holds the
# 100 pages. Run by hand (not a test):
#   report_print_timing.sh ROOT BUILD   (BUILD: the Windows build folder)
# KAVRA_ACTIVITIES gives another count of added activities.
set -u
root=$1 build=$2
exe=$build/benchmarks/report_print_timing.exe
for c in cupsd lpadmin lpstat pdfinfo wine wineserver; do
  command -v "$c" >/dev/null 2>&1 || { echo "missing $c"; exit 1; }
done
[ -x "$exe" ] || { echo "no $exe"; exit 1; }
. "$root/scripts/wine-env.sh"
. "$(dirname "$0")/cups_server.sh"
cups_start "$build/cups-print-timing" "$build/wineprefix-cups"
kavra_wine_prefix "$build/wineprefix-cups"

start=$(date +%s%N)
KAVRA_CUPS_PRINTER=KavraPDF timeout 900 wine "$exe" 2>&1 | tr -d '\r'
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || { echo "the timing program failed ($status)"; exit 1; }
spooled=$(date +%s%N)
# cups-pdf writes the file as it converts: wait until it holds the 100 pages
pdf= pages=0
for _ in $(seq 600); do
  pdf=$(ls "$out_dir"/Velor_Dialog_Report*.pdf 2>/dev/null | head -n1)
  if [ -n "$pdf" ] && ! lpstat -o KavraPDF 2>/dev/null | grep -q .; then
    pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    [ "${pages:-0}" -ge 100 ] && break
  fi
  sleep 0.1
done
[ -n "$pdf" ] || { echo "no PDF came out"; tail -n 20 "$dir/log/error_log"; exit 1; }
end=$(date +%s%N)
echo "PDF: $pages pages, $(( (end - spooled) / 1000000 )) ms after the program ended;" \
     "$(( (end - start) / 1000000 )) ms from the program's start (with the table's load)"
[ "$pages" = 100 ] || { echo "expected 100 pages"; exit 1; }
