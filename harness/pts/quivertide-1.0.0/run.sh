#!/bin/sh
# The suite's run script (installed as "quivertide"): the options arrive as plug-in statements
# such as "run=bench demo; set Resolution=1920x1080;". Each run writes its own result folder;
# the log ends with the run's AvgFPS for the results parser.
cd build || exit 1
results="$PWD/pts-results/$(date +%Y%m%d-%H%M%S)-$$"
settings="out=$results; set FullScreen=ON; $*"
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  # The virtual screen has the chosen resolution: full screen offers only the screen's own mode.
  size=$(echo "$*" | sed -n 's/.*set Resolution *= *\([0-9]*x[0-9]*\).*/\1/p')
  xvfb-run -a -s "-screen 0 ${size:-1920x1080}x24 -nolisten tcp" ./quivertide -sash "./libquivertide-harness.so;$settings" > "$LOG_FILE" 2>&1
else
  ./quivertide -sash "./libquivertide-harness.so;$settings" > "$LOG_FILE" 2>&1
fi
status=$?
rate=$(sed -n 's/^ *"avg_fps": *\([0-9.eE+-]*\).*/\1/p' "$results"/*.json 2>/dev/null | head -n 1)
if [ -n "$rate" ]; then
  echo "AvgFPS: $rate" >> "$LOG_FILE"
else
  status=1
fi
echo $status > ~/test-exit-status
