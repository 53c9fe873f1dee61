#!/usr/bin/env bash
# test-dependencies.sh BUILD [NINJA]: every test program, and every benchmark that starts the programs,
# depends on the programs of the build that it runs, so that building it alone (ninja -C BUILD
# tests/test_NAME) builds them too, and it never runs one left from an earlier build. Asks the build's
# own graph for all that each one is made from.
set -euo pipefail
build=$(cd "$1" && pwd)
ninja=${2:-ninja}
failed=0
# expect TARGET PROGRAM...: the target (a path under tests/) is made after each of the programs (paths
# in the build).
expect() {
  local target=$1 inputs program
  shift
  inputs=$("$ninja" -C "$build" -t inputs "tests/$target") || { echo "FAIL: no tests/$target" >&2; failed=1; return; }
  for program in "$@"; do
    grep -qxF "$program" <<< "$inputs" || { echo "FAIL: tests/$target runs $program but does not depend on it" >&2; failed=1; }
  done
}
targets=$("$ninja" -C "$build" -t targets all | sed 's|: .*||')
tests=$(sed -n 's|^tests/\(test_[a-z0-9_]*\)$|\1|p' <<< "$targets")
[ -n "$tests" ] || { echo "FAIL: no test programs in $build" >&2; exit 1; }
# The child program of the process tests, which every test program may start.
for test in $tests; do
  expect "$test" tests/fz_test_child
done
expect test_system tests/fz_test_start
expect test_core tests/libfz_test_plugin.so
expect test_fsguard programs/fsguard
expect test_e2e programs/fizzlo programs/fizzlo_qvga programs/fsguard tools/regseed
expect test_alloc programs/fizzlo programs/fizzlo_qvga tools/regseed
expect test_tools tools/inoc tools/resdump tools/respack tools/mkart tools/mksound
# The content is made again from the steps of its build: each tool they run.
for program in fizzlo fizzlo_qvga; do
  steps=$build/content/$program/content-steps.txt
  [ -f "$steps" ] || { echo "FAIL: no $steps" >&2; failed=1; continue; }
  mapfile -t tools < <(awk -F'\t' '$1 == "run" { print $2 }' "$steps" |
                       sed "s|^$build/||; s|^$(cd "$build" && pwd -P)/||" | sort -u)
  expect test_content "${tools[@]}"
done
# The benchmarks that start the programs, where benchmarks are built.
if grep -qxF tests/bench/bench_startup <<< "$targets"; then
  expect bench/bench_startup programs/fizzlo programs/fizzlo_qvga tools/regseed
  expect bench/desktop_cpu programs/fizzlo programs/fizzlo_qvga programs/fsguard tools/regseed
fi
exit "$failed"
