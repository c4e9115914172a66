#!/usr/bin/env bash
# Builds and runs every test suite in the four configurations CI checks:
# x86-64 Release, x86-64 ASan+UBSan, 32-bit x86 Release (all GCC) and x86-64
# Release built with clang. The sanitizer build uses -O1 with line tables only,
# which keeps its stack traces and cuts its compile time by about 40%.
# Usage: scripts/test.sh [preset...]   (default: release asan x86 clang)
set -euo pipefail
cd "$(dirname "$0")/.."
# One compile job per core, but no more than the free memory holds: the
# sanitizer builds of the larger template test files take up to 2 GB each.
jobs=$(nproc)
mem_jobs=$(awk '/MemAvailable/ { print int($2 / 2097152) }' /proc/meminfo)
[ "$mem_jobs" -ge 1 ] || mem_jobs=1
[ "$jobs" -le "$mem_jobs" ] || jobs=$mem_jobs
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(release asan x86 clang)
for p in "${presets[@]}"; do
  echo "=== $p ==="
  # The GCC Release build compiles the benchmarks; the others need not.
  bench=OFF
  [ "$p" != release ] || bench=ON
  cmake --preset "$p" -DZYLR_WERROR=ON -DZYLR_BUILD_BENCH=$bench >/dev/null
  cmake --build "build/$p" -j "$jobs"
  (cd "build/$p" && ASAN_OPTIONS=detect_leaks=1 ctest -j "$jobs" --output-on-failure)
done
