#!/usr/bin/env bash
# whole-program.sh PROGRAM [SEED]: runs every test of a test program in one process, in their order or
# shuffled with the seed. ctest gives each test a process of its own, which hides a test that leaves
# something behind for the next one or counts on one before it. The run gets an empty temporary folder
# of its own, which must be empty again at its end.
set -uo pipefail
program=$1
seed=${2:-}
args=(--gtest_brief=1)
[[ -n "$seed" ]] && args+=(--gtest_shuffle --gtest_random_seed="$seed")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Open to all as /tmp is: tests that give up root's rights make their folders there too.
mkdir -m 1777 "$work/tmp"
chmod 755 "$work"

status=0
TMPDIR="$work/tmp" "$program" "${args[@]}" >"$work/log" 2>&1 || status=$?
left=$(ls -A "$work/tmp")
if ((status != 0)); then
  cat "$work/log"
  echo "FAIL: $program ${args[*]} ended with status $status"
fi
if [[ -n "$left" ]]; then
  echo "FAIL: $program ${args[*]} left in its temporary folder:"
  echo "$left"
fi
((status == 0)) && [[ -z "$left" ]]
