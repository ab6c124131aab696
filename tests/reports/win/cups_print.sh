#!/usr/bin/env bash
# Prints a report from the Windows program code to a real PDF printer: a CUPS
# server of the test's own (configuration, spool and socket under the build,
# nothing of the system's changed) with a cups-pdf queue, seen by Wine through
# CUPS_SERVER. The PDF must hold the four pages printed (pages 2-3, two
# copies); its first page's picture (pdftoppm) the wide frame's top edge
# and nothing at the bottom right (a print whose output cannot be written
# makes none). Then TABLE_PROGRAM prints every page of the
# sample's report over its activity table: the PDF must hold each of them,
# each with its own heading's text. cupsd is stopped and the PDFs
# removed after. Exits 77 (skipped) when CUPS or poppler is missing.
#   cups_print.sh ROOT BUILD TEST_PROGRAM TABLE_PROGRAM
set -u
root=$1 build=$2 exe=$3 table_exe=$4
for c in cupsd lpadmin pdfinfo pdftoppm pdftotext wine wineserver python3; do
  command -v "$c" >/dev/null 2>&1 || { echo "missing $c: skipped"; exit 77; }
done
[ -x /usr/lib/cups/backend/cups-pdf ] || { echo "no cups-pdf backend: skipped"; exit 77; }
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || { echo "no cups-pdf PPD: skipped"; exit 77; }
. "$root/scripts/wine-env.sh"

. "$(dirname "$0")/cups_server.sh"
cups_start "$build/cups-print" "$build/wineprefix-cups"

kavra_wine_prefix "$build/wineprefix-cups"
start=$(date +%s%N)
KAVRA_CUPS_PRINTER=KavraPDF timeout 120 wine "$exe" --gtest_filter='ReportPrintCups.*' >"$dir/output.txt" 2>&1
status=$?
cat "$dir/output.txt" | tr -d '\r' | grep -E 'OK|FAILED|Failure|Expected|error|skipped' | head -20
[ $status -eq 0 ] || { echo "the print case failed"; exit 1; }
grep -q '\[  SKIPPED \]' "$dir/output.txt" && { echo "the print case was skipped"; exit 1; }

pdf=
for _ in $(seq 600); do
  pdf=$(ls "$out_dir"/Velor_Dialog_Report*.pdf 2>/dev/null | head -n1)
  [ -n "$pdf" ] && ! lpstat -o KavraPDF 2>/dev/null | grep -q . && break
  pdf=
  sleep 0.1
done
[ -n "$pdf" ] || { echo "no PDF came out"; tail -n 20 "$dir/log/error_log"; exit 1; }
end=$(date +%s%N)
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
echo "PDF $pdf: $pages pages, printed and converted in $(( (end - start) / 1000000 )) ms"
[ "$pages" = 4 ] || { echo "expected 4 pages, got $pages"; exit 1; }
pdftoppm -r 10 -gray -f 1 -l 1 "$pdf" "$dir/page" || { echo "pdftoppm failed"; exit 1; }
python3 - "$dir"/page*.pgm <<'PY' || exit 1
import sys
data = open(sys.argv[1], 'rb').read()
magic, size, maxval, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
def dark(x0, y0, x1, y1):
    n = sum(1 for y in range(y0, y1) for x in range(x0, x1) if pixels[y * w + x] < 100)
    return n * 100 // max(1, (x1 - x0) * (y1 - y0))
# the frame's top edge, 4 cm wide across 1 to 9 cm, and an empty part of the page
top_left = dark(w * 1500 // 21000, h * 200 // 29700, w * 8500 // 21000, h * 2500 // 29700)
bottom_right = dark(w // 2, h // 2, w, h * 2 // 3)
print(f"page 1: {w}x{h}, frame edge {top_left}% dark, bottom right {bottom_right}% dark")
sys.exit(0 if top_left > 80 and bottom_right < 2 else 1)
PY
rm -f "$pdf"

# the report over the table: each page it printed is in the PDF
KAVRA_CUPS_PRINTER=KavraPDF timeout 180 wine "$table_exe" >"$dir/table.txt" 2>&1
status=$?
tr -d '\r' <"$dir/table.txt" | grep -E 'OK|FAILED|Failure|Expected|error|skipped|pages printed' | head -20
[ $status -eq 0 ] || { echo "the table's print case failed"; exit 1; }
grep -q '\[  SKIPPED \]' "$dir/table.txt" && { echo "the table's print case was skipped"; exit 1; }
printed=$(tr -d '\r' <"$dir/table.txt" | awk '/^pages printed:/ {print $3}')
[ -n "$printed" ] || { echo "the table's print case told no page count"; exit 1; }
pdf= pages=0
for _ in $(seq 900); do
  pdf=$(ls "$out_dir"/Velor_Dialog_Report*.pdf 2>/dev/null | head -n1)
  if [ -n "$pdf" ] && ! lpstat -o KavraPDF 2>/dev/null | grep -q .; then
    pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    [ "${pages:-0}" -ge "$printed" ] && break
  fi
  sleep 0.1
done
[ -n "$pdf" ] || { echo "no PDF of the table's report came out"; tail -n 20 "$dir/log/error_log"; exit 1; }
echo "PDF of the table's report: $pages of $printed pages"
[ "$pages" = "$printed" ] || { echo "expected $printed pages"; exit 1; }
# the title, the table's pages, the histograms' page and the chart's, each its own
for page in $(seq "$printed"); do
  want="Ring road: activities"
  [ "$page" = 1 ] && want="Activity plan with its Gantt chart"
  [ "$page" = $((printed - 1)) ] && want="Ring road: working days and crews by week"
  [ "$page" = "$printed" ] && want="Ring road: activities along the road"
  pdftotext -f "$page" -l "$page" "$pdf" - | grep -q "$want" || { echo "page $page does not hold \"$want\""; exit 1; }
done
echo "printed to the PDF printer"
