#!/usr/bin/env bash
# Configures and builds one configuration: windows, native, tsan, fuzz or bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=$1; shift || true
build=${KAVRA_BUILD:-$root/build}/$config
args=(-G Ninja -S "$root" -B "$build" -DKAVRA_CONFIG="$config")
case $config in
  windows) args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release) ;;
  native|tsan) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  fuzz) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  bench) args+=(-DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac
cmake "${args[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" "$@"
