#!/usr/bin/env bash
# killed-run.sh PROGRAM SEED: a fuzz program that is killed in the middle of its inputs, as libFuzzer
# ends a run that times out or crashes (at once, past every destructor), leaves nothing in its
# temporary folder.
set -euo pipefail
program=$1
seed=$2
work=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$work"' EXIT
mkdir "$work/tmp"
# The second input is a pipe: the program waits on it, with its folder made for the first input.
mkfifo "$work/waiting"
(echo "$BASHPID" >"$work/pid" && exec env TMPDIR="$work/tmp" "$program" "$seed" "$work/waiting") 2>&1 |
  cat >"$work/log" &
reader=$!
# Opened once the program opens it to read, after the first input. A program that never opens it
# would hold this open for ever: after 120 s a reader of the watchdog's takes its place, and the test
# fails.
(sleep 120 && touch "$work/hung" && exec cat "$work/waiting") >/dev/null 2>&1 &
watchdog=$!
exec 3>"$work/waiting"
kill "$watchdog" 2>/dev/null || true
if [[ -e "$work/hung" ]]; then
  kill -KILL "$(cat "$work/pid")" 2>/dev/null || true
  cat "$work/log"
  echo "FAIL: the program did not open its second input within 120 s"
  exit 1
fi
made=$(ls -A "$work/tmp")
[[ -n "$made" ]] || { cat "$work/log"; echo "FAIL: no folder made for the first input"; exit 1; }
kill -KILL "$(cat "$work/pid")"
exec 3>&-
# The output ends when the program and whatever removes its folder have both ended.
wait "$reader" || true
left=$(ls -A "$work/tmp")
if [[ -n "$left" ]]; then
  cat "$work/log"
  echo "FAIL: left behind by a killed run: $left"
  exit 1
fi
echo "removed after the kill: $made"
