#!/usr/bin/env bash
# Installs what is missing, builds in release mode and starts the benchmark.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCH=OFF
cmake --build build
exec build/quivertide "$@"
