#!/usr/bin/env bash
# The program runs frames until SIGINT or SIGTERM, then shuts down cleanly with exit code 0.
set -u
program=$1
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
echo "1 passed, 0 failed"
