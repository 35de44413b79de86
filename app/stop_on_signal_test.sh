#!/usr/bin/env bash
# The program runs frames until SIGINT or SIGTERM, then shuts down cleanly with exit code 0.
# It runs headless on the offscreen video driver, with its settings in a folder of its own.
set -u
program=$1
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
grep -q '^JobThread=' "$home/corvane/Quivertide Benchmark/config.ini" || { echo "no settings were saved"; exit 1; }
echo "1 passed, 0 failed"
