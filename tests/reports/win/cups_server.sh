# A CUPS server of a test's own with the PDF printer KavraPDF: configuration,
# spool and socket under a folder of the build, nothing of the system's
# changed; Wine sees it through CUPS_SERVER. cups-pdf writes into the PDF
# folder of the job's user: the PDFs named "Velor_Dialog_Report*" are removed
# at the end, and the folder too when the server made it.
#   . cups_server.sh; cups_start FOLDER WINEPREFIX   (stops on exit)
# Needs cupsd, lpadmin and the cups-pdf backend and PPD (the caller checks).

cups_start() {
  dir=$1
  cups_prefix=$2
  ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  rm -rf "$dir"
  mkdir -p "$dir"/{conf,spool/tmp,cache,state,log,run}
  # cups-pdf writes into the PDF folder of the job's user
  out_dir=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
  out_existed=0
  [ -d "$out_dir" ] && out_existed=1
  cupsd_pid=
  cleanup() {
    [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
    rm -f "$out_dir"/Velor_Dialog_Report*.pdf
    [ "$out_existed" = 0 ] && rmdir "$out_dir" 2>/dev/null
    WINEPREFIX=$cups_prefix timeout 20 wineserver -k 2>/dev/null
    rm -rf "$dir"
  }
  trap cleanup EXIT
  rm -f "$out_dir"/Velor_Dialog_Report*.pdf

  cat >"$dir/conf/cupsd.conf" <<CONF
Listen $dir/run/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Sandboxing Relaxed
SystemGroup root
CONF
  export CUPS_SERVER=$dir/run/cups.sock
  cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" &
  cupsd_pid=$!
  for _ in $(seq 100); do [ -S "$CUPS_SERVER" ] && break; sleep 0.1; done
  [ -S "$CUPS_SERVER" ] || { echo "cupsd did not start"; cat "$dir/log/error_log" 2>/dev/null; exit 1; }
  lpadmin -p KavraPDF -E -v cups-pdf:/ -P "$ppd" 2>/dev/null || { echo "the PDF printer was not added"; exit 1; }
}
