#!/bin/sh
# Builds the program from the source tree QUIVERTIDE_SOURCE (a checkout of the repository) in
# release mode, and writes the run script the suite calls with the chosen options.
set -e
if [ -z "$QUIVERTIDE_SOURCE" ] || [ ! -f "$QUIVERTIDE_SOURCE/CMakeLists.txt" ]; then
  echo "Set QUIVERTIDE_SOURCE to a checkout of Quivertide Benchmark." >&2
  exit 1
fi
"$QUIVERTIDE_SOURCE/scripts/install-deps.sh"
cmake -S "$QUIVERTIDE_SOURCE" -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCH=OFF
cmake --build build
echo $? > ~/install-exit-status
cp "$QUIVERTIDE_SOURCE/harness/pts/quivertide-1.0.0/run.sh" quivertide
chmod +x quivertide
