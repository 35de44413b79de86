#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs the
# fuzz targets for a bounded time and every test through CTest. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quivertide-ccache}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# Tests need no shader cache, and Mesa's cache writes from a thread of its own that can still be
# busy when a test program exits.
export MESA_SHADER_CACHE_DISABLE=true

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQT_SANITIZE=ON -DQT_BUILD_BENCH=ON
cmake --build build-asan

# Fuzz targets: built with clang in their own folder, each run on a copy of its seed corpus. The
# seed and the run count are fixed so the gate is repeatable: a machine that passes it locally
# has tried every input CI will try (the time cap only cuts the same sequence shorter). Longer
# searches run by hand with another QT_FUZZ_SEED and more QT_FUZZ_RUNS.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQT_FUZZ=ON \
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCH=OFF
cmake --build build-fuzz
fuzz_seconds="${QT_FUZZ_SECONDS:-60}"
fuzz_runs="${QT_FUZZ_RUNS:-100000}"
fuzz_seed="${QT_FUZZ_SEED:-1}"
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  echo "Fuzzing $name: seed $fuzz_seed, $fuzz_runs runs, at most ${fuzz_seconds}s"
  if ! "$target" -seed="$fuzz_seed" -runs="$fuzz_runs" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 \
       -artifact_prefix=build-fuzz/ "$corpus" > "build-fuzz/$name.log" 2>&1; then
    tail -n 60 "build-fuzz/$name.log"
    echo "fuzz target $name failed"
    exit 1
  fi
  tail -n 1 "build-fuzz/$name.log"
done

ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
