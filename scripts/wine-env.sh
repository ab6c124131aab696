# Sourced: a private Wine prefix in the build folder, headless by default.
# kavra_wine_prefix DIR [display]  - creates the prefix once; "display" keeps the x11 driver.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

kavra_wine_prefix() {
  local dir=$1 mode=${2:-null}
  export WINEPREFIX=$dir
  if [ ! -f "$dir/.kavra-ready" ]; then
    mkdir -p "$dir"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w
    if [ "$mode" = null ]; then
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
      wineserver -w
    fi
    touch "$dir/.kavra-ready"
  fi
}
