#!/usr/bin/env bash
# The program runs frames until SIGINT or SIGTERM, then shuts down cleanly with exit code 0.
# It runs headless on the offscreen video driver, with its settings in a folder of its own.
# With the test plug-ins' folder as the second argument, a harness plug-in that never lets the
# program go on ends it with exit code 1: by itself, and at once on SIGTERM when it is slow.
set -u
program=$1
plugins=${2:-}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home" SDL_VIDEODRIVER=offscreen
for signal in INT TERM; do
  "$program" >/dev/null 2>&1 &
  pid=$!
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended before SIG$signal"; exit 1
  fi
  kill -"$signal" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; echo "SIG$signal did not stop the program"; exit 1
  fi
  wait "$pid"; status=$?
  [ "$status" -eq 0 ] || { echo "SIG$signal: exit code $status"; exit 1; }
done
if [ -n "$plugins" ]; then
  for pause in 0 50; do
    "$program" -sash "$plugins/stuck.so;99,$pause" >/dev/null 2>"$home/stuck.err" &
    pid=$!
    for _ in $(seq 600); do grep -q 'stuck plug-in: asked' "$home/stuck.err" && break; sleep 0.1; done
    [ "$pause" -gt 0 ] && kill -TERM "$pid" 2>/dev/null
    # 1024 commands of 50 ms would take 51 s: the signal must end the loop long before that.
    for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid"; echo "a stuck plug-in (pause $pause ms) kept the program running"; cat "$home/stuck.err"; exit 1
    fi
    wait "$pid"; status=$?
    [ "$status" -eq 1 ] || { echo "stuck plug-in (pause $pause ms): exit code $status"; cat "$home/stuck.err"; exit 1; }
    want="taken for stuck"
    [ "$pause" -gt 0 ] && want="asked to end while the harness was deciding"
    grep -q "$want" "$home/stuck.err" || { echo "stuck plug-in: no \"$want\""; cat "$home/stuck.err"; exit 1; }
  done
  # A harness session cut short by a signal while a benchmark runs ends with a failure too.
  harness="$(dirname "$program")/libquivertide-harness.so"
  # A thousand runs: the signal always comes before the session's end.
  "$program" -sash "$harness;run=bench1; repeat=1000; out=$home/results" >/dev/null 2>"$home/run.err" &
  pid=$!
  sleep 3
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; echo "SIGTERM did not stop a harness session"; cat "$home/run.err"; exit 1
  fi
  wait "$pid"; status=$?
  [ "$status" -eq 1 ] || { echo "an interrupted harness session: exit code $status"; cat "$home/run.err"; exit 1; }
  grep -q 'harness session was interrupted' "$home/run.err" || { echo "no word of the interruption"; cat "$home/run.err"; exit 1; }
fi
grep -q '^JobThread=' "$home/corvane/Quivertide Benchmark/config.ini" || { echo "no settings were saved"; exit 1; }
echo "1 passed, 0 failed"
