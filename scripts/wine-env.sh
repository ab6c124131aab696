# Sourced: a private Wine prefix in the build folder, headless by default.
# kavra_wine_prefix DIR [display]  - creates the prefix once; "display" keeps the x11 driver.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# Wine does not find the fonts of its own data folder (Marlett draws the caption buttons, Tahoma
# and MS Sans Serif the dialogs): put them in the prefix's Fonts folder, where it looks.
kavra_wine_fonts() {
  local fonts=$1/drive_c/windows/Fonts f
  mkdir -p "$fonts"
  for f in /usr/share/wine/fonts/*.ttf; do
    [ -e "$f" ] && cp -n "$f" "$fonts/"
  done
  return 0
}

kavra_wine_env_script=${BASH_SOURCE[0]}

# For the picture scripts: each TOOL must be there (else exit 77, skipped); then PREFIX is
# made a prefix that keeps the x11 driver, with no server of it left running (one started
# without the display would keep the windows off it).
#   kavra_display_prefix PREFIX TOOL...
kavra_display_prefix() {
  local prefix=$1 tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "screenshot skipped: $tool is not installed"
      exit 77
    fi
  done
  export WINEPREFIX=$prefix
  timeout 20 wineserver -k 2>/dev/null || true
  timeout 180 bash -c ". '$kavra_wine_env_script'; kavra_wine_prefix '$prefix' display" ||
    { echo "the Wine prefix could not be made"; exit 1; }
  timeout 20 wineserver -k 2>/dev/null || true
}

kavra_wine_prefix() {
  local dir=$1 mode=${2:-null}
  export WINEPREFIX=$dir
  if [ ! -f "$dir/.kavra-ready" ]; then
    mkdir -p "$dir"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w
    kavra_wine_fonts "$dir"
    if [ "$mode" = null ]; then
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
      wineserver -w
    fi
    touch "$dir/.kavra-ready"
  elif [ ! -e "$dir/drive_c/windows/Fonts/marlett.ttf" ]; then
    kavra_wine_fonts "$dir"
  fi
  # A program that faults ends at once, the backtrace of Wine's debugger in its output,
  # instead of waiting on the debugger's crash window, which nobody closes here.
  if [ ! -f "$dir/.kavra-no-crash-window" ]; then
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$dir/.kavra-no-crash-window"
  fi
}
