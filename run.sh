#!/usr/bin/env bash
# Installs what is missing, builds in release mode and starts the benchmark. On a machine with no
# display (neither DISPLAY nor WAYLAND_DISPLAY set) the window opens on a virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCH=OFF
cmake --build build
# Started from the build folder: a start folder with a "resource" folder counts as the data tree,
# and the source tree has one of its own (the code of the resource system).
cd build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the window opens on a virtual X server (Xvfb); Ctrl+C ends the program."
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" ./quivertide "$@"
fi
exec ./quivertide "$@"
