#!/usr/bin/env bash
# desktop_cpu --programs DIR runs DIR's programs on DIR's build's own archives: a copy of this build's
# archives stands as the other build, and its QVGA program, a wrapper of this build's, keeps the registry
# it was started with. A folder that is not a build's programs folder is refused.
# Usage: desktop-cpu-other-build.sh DESKTOP_CPU BUILD_DIR
set -euo pipefail
bench=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if "$bench" --programs "$work" --build fizzlo_qvga >"$work/refused.txt" 2>&1; then
    fail "a folder with no build around it was measured"
fi
grep -q "is not the programs folder of a build" "$work/refused.txt" || { cat "$work/refused.txt"; fail "no reason given"; }

other=$work/other
mkdir -p "$other/programs" "$other/tools"
ln -s "$build/tools/regseed" "$other/tools/regseed"
for program in fizzlo fizzlo_qvga; do
    mkdir -p "$other/content/$program"
    cp "$build/content/$program/${program}_gui.arc" "$build/content/$program/${program}_sound.arc" \
        "$other/content/$program/"
done
cat >"$other/programs/fizzlo_qvga" <<WRAPPER
#!/bin/sh
cp "\$FIZZLO_REGISTRY" "$work/registry-seen.txt"
exec "$build/programs/fizzlo_qvga" "\$@"
WRAPPER
chmod +x "$other/programs/fizzlo_qvga"

"$bench" --programs "$other/programs" --build fizzlo_qvga --seconds 0.5 --samples 1 >"$work/out.txt" 2>&1 ||
    { cat "$work/out.txt"; fail "desktop_cpu failed"; }
grep -q "fizzlo_qvga *game" "$work/out.txt" || { cat "$work/out.txt"; fail "no figure for the game screen"; }
[ -f "$work/registry-seen.txt" ] || fail "the other build's program was not run"
for kind in gui sound; do
    grep -qF "$other/content/fizzlo_qvga/fizzlo_qvga_$kind.arc" "$work/registry-seen.txt" ||
        { cat "$work/registry-seen.txt"; fail "the registry does not list the other build's $kind archive"; }
done
if grep -qF "$build/content" "$work/registry-seen.txt"; then
    cat "$work/registry-seen.txt"
    fail "the registry lists this build's archives"
fi
echo "desktop_cpu measured the other build on its own archives"
