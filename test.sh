#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs the
# fuzz targets for a bounded time and every test through CTest. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quivertide-ccache}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQT_SANITIZE=ON -DQT_BUILD_BENCH=ON
cmake --build build-asan

# Fuzz targets: built with clang in their own folder, each run on a copy of its seed corpus.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQT_FUZZ=ON \
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCH=OFF
cmake --build build-fuzz
fuzz_seconds="${QT_FUZZ_SECONDS:-20}"
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  echo "Fuzzing $name for ${fuzz_seconds}s"
  if ! "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 \
       -artifact_prefix=build-fuzz/ "$corpus" > "build-fuzz/$name.log" 2>&1; then
    tail -n 60 "build-fuzz/$name.log"
    echo "fuzz target $name failed"
    exit 1
  fi
  tail -n 1 "build-fuzz/$name.log"
done

ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
