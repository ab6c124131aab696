# Sourced: checks that the commands a script calls are installed.
# kavra_require COMMAND PACKAGE   - stops with one line naming the command and its package.
# kavra_require_all               - every command the scripts call.

kavra_require() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "missing command '$1' (Debian package $2): run scripts/install-deps.sh" >&2
    exit 127
  fi
}

# command package, one pair a line
kavra_commands='
cmake cmake
ninja ninja-build
g++ g++
ld.lld lld
clang++ clang
clang-tidy-19 clang-tidy-19
python3 python3
x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix
x86_64-w64-mingw32-windres mingw-w64-tools
wine wine
wineserver wine
wineboot wine
winepath wine
xvfb-run xvfb
xauth xauth
Xvfb xvfb
xwd x11-apps
convert imagemagick
ctest cmake
cupsd cups
lpadmin cups
pdftoppm poppler-utils
pdfinfo poppler-utils
pgrep procps
odbcinst odbcinst
isql unixodbc
'

kavra_require_all() {
  local cmd pkg
  while read -r cmd pkg; do
    [ -n "$cmd" ] || continue
    kavra_require "$cmd" "$pkg"
  done <<<"$kavra_commands"
}

# kavra_require_some CMD...  - the named commands of the list above.
kavra_require_some() {
  local want cmd pkg
  for want in "$@"; do
    while read -r cmd pkg; do
      if [ "$cmd" = "$want" ]; then kavra_require "$cmd" "$pkg"; fi
    done <<<"$kavra_commands"
  done
  return 0
}
