#!/usr/bin/env bash
# Configures and builds one configuration: windows, native, tsan, fuzz or bench.
# scripts/build.sh CONFIG [cmake --build arguments, e.g. --target kavra_program]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/require.sh"
config=${1:-}; shift || true
build=${KAVRA_BUILD:-$root/build}/$config
kavra_require_some cmake ninja
args=(-G Ninja -S "$root" -B "$build" -DKAVRA_CONFIG="$config")
case $config in
  windows)
    kavra_require_some x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-windres wine
    args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release) ;;
  native|tsan|bench)
    kavra_require_some g++ ld.lld
    if [ "$config" = bench ]; then args+=(-DCMAKE_BUILD_TYPE=Release); else args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo); fi ;;
  fuzz)
    kavra_require_some clang++
    args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown configuration '$config': windows, native, tsan, fuzz or bench" >&2; exit 2 ;;
esac
# Rebuilds and other checkouts of the same sources reuse the compiler's output.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake "${args[@]}" >/dev/null
jobs=()
case " $* " in *" -j"*) ;; *) jobs=(-j "${KAVRA_JOBS:-$(nproc)}") ;; esac
cmake --build "$build" "${jobs[@]}" "$@"
