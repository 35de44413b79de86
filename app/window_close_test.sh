#!/usr/bin/env bash
# A user's first run, on an X server of its own: the window opens at the size the desktop allows,
# a second copy is refused, closing the window ends the program with exit code 0, and
# "config.ini" then holds every setting.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${QT_TEST_X_SERVER:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/install-deps.sh installs it)"; exit 1; }
  QT_TEST_X_SERVER=1 exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" bash "$0" "$@"
fi
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# Sanitizer builds: leaks inside system libraries are not the program's.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../scripts/lsan-suppressions.txt}"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home"
settings="$home/corvane/Quivertide Benchmark/config.ini"
fail() { echo "$*"; exit 1; }

# Starts the program and prints "ID WIDTH HEIGHT" of its window once it is there.
start() {
  "$program" >"$home/out.txt" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    window=$("$here/x11_window.pl" find "Quivertide Benchmark" 2>/dev/null) && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$home/out.txt"; fail "the program ended before its window appeared"; }
    sleep 0.1
  done
  kill -KILL "$pid"; fail "no window appeared"
}
# Waits for the program to end and checks its exit code.
finish() {
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "$1 did not end the program"; }
  wait "$pid"; status=$?
  [ "$status" -eq 0 ] || { cat "$home/out.txt"; fail "$1: exit code $status"; }
}

start
[ "${window#* }" = "1280 720" ] || fail "window size ${window#* }, expected 1280 720"
"$program" >"$home/second.txt" 2>&1; status=$?
[ "$status" -eq 1 ] || fail "a second copy exited with $status"
grep -q "already running" "$home/second.txt" || { cat "$home/second.txt"; fail "a second copy did not say why it stopped"; }
"$here/x11_window.pl" close "${window%% *}"
finish "closing the window"
grep -qx '\[GAME\]' "$settings" && grep -qx 'MouseBaseSpeed=2.000000' "$settings" &&
  grep -qx 'EffectVolume=HIGH' "$settings" && grep -qx 'JobThread=[1-8]' "$settings" ||
  { cat "$settings"; fail "config.ini does not hold every setting"; }

# A resolution wider than the 1366 x 768 desktop: 1368 x 768 (16:9, rounded up to multiples of 8).
sed -i 's/^Resolution=.*/Resolution=1920x1080/' "$settings"
grep -qx 'Resolution=1920x1080' "$settings" || printf '[DISPLAY]\nResolution=1920x1080\n' >>"$settings"
start
[ "${window#* }" = "1368 768" ] || fail "window size ${window#* }, expected 1368 768"
kill -TERM "$pid"
finish "SIGTERM"
grep -q '^Resolution=' "$settings" || fail "the resolution line was lost"
echo "1 passed, 0 failed"
