#!/usr/bin/env bash
# Builds and runs every test suite in the four configurations CI checks:
# x86-64 Release, x86-64 ASan+UBSan, 32-bit x86 Release (all GCC) and x86-64
# Release built with clang.
# Usage: scripts/test.sh [preset...]   (default: release asan x86 clang)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(release asan x86 clang)
for p in "${presets[@]}"; do
  echo "=== $p ==="
  cmake --preset "$p" -DZYLR_WERROR=ON >/dev/null
  cmake --build "build/$p" -j "$jobs"
  (cd "build/$p" && ASAN_OPTIONS=detect_leaks=1 ctest -j "$jobs" --output-on-failure)
done
