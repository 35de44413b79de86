#!/usr/bin/env bash
# Installs what is missing, builds in release mode and starts the benchmark.
#
#   ./run.sh                       the window with the start menu (see "No display" below)
#   ./run.sh --auto [settings]     automated: runs benchmarks through our harness plug-in on a
#                                  virtual X server and prints where the result files are;
#                                  settings as the plug-in takes them, e.g.
#                                  ./run.sh --auto 'run=bench1; repeat=3; set MSAA=4X'
#                                  (default: 'run=bench demo')
#   ./run.sh <arguments>           the program with these arguments (--help, -sash ...)
#
# No display (neither DISPLAY nor WAYLAND_DISPLAY set): without arguments the automated mode
# runs; with arguments the window opens on a virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCH=OFF
cmake --build build
# Started from the build folder: a start folder with a "resource" folder counts as the data tree,
# and the source tree has one of its own (the code of the resource system).
cd build
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp")
no_display=false
[ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && no_display=true

auto=false
if [ "${1:-}" = "--auto" ]; then
  auto=true
  shift
elif [ $# -eq 0 ] && $no_display; then
  auto=true
fi

if $auto; then
  settings="${*:-run=bench demo}"
  results="$PWD/quivertide-results"
  echo "Automated run on a virtual X server: $settings"
  # A chosen resolution becomes the virtual screen's: full screen offers only the screen's mode.
  size=$(echo "$settings" | sed -n 's/.*set Resolution *= *\([0-9]*x[0-9]*\).*/\1/p')
  [ -n "$size" ] && xvfb=(xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp")
  # The results folder comes first, so that an "out=" among the settings wins.
  status=0
  "${xvfb[@]}" ./quivertide -sash "./libquivertide-harness.so;out=$results; $settings" || status=$?
  if [ "$status" -eq 0 ]; then
    echo "Each run left a JSON record, its frame times (CSV) and a plot (SVG); by default in $results"
  fi
  exit "$status"
fi

if $no_display; then
  echo "No display: the window opens on a virtual X server (Xvfb); Ctrl+C ends the program."
  exec "${xvfb[@]}" ./quivertide "$@"
fi
exec ./quivertide "$@"
