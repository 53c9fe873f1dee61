#!/usr/bin/env bash
# installed-game.sh BUILD SANITIZED: installs the build into a temporary prefix, runs both installed
# games headless with a temporary home, and checks that they keep their files in the home's data
# folder, each build its own, and write nothing under the prefix; that a damaged player's registry
# gets its lost values back, that leftover temporaries go, and that without a home nothing is written.
set -euo pipefail
build=$1
sanitized=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
# Its real path: the keepers are found by the paths of their programs, which the system gives as such.
work=$(realpath "$(mktemp -d)")
source "$(dirname "$0")/keepers.sh"
cleanup() {
  keepers_ended || true
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
home=$work/home
mkdir -p "$home"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/fizzlo bin/fizzlo_qvga bin/fsguard \
         share/fizzlo/fizzlo_gui.arc share/fizzlo/fizzlo_sound.arc \
         share/fizzlo/fizzlo_qvga_gui.arc share/fizzlo/fizzlo_qvga_sound.arc \
         share/fizzlo/fizzlo-registry.installed \
         share/applications/fizzlo.desktop share/applications/fizzlo_qvga.desktop \
         share/doc/fizzlo/README.md share/man/man6/fizzlo.6.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in 48 64 128 256; do
  for program in fizzlo fizzlo_qvga; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$program.png
    [ -f "$icon" ] || fail "no icon $icon"
    # The PNG header's width and height.
    [ "$(od --endian=big -An -tu4 -j16 -N8 "$icon" | tr -s ' ')" = " $size $size" ] || fail "$icon is not $size pixels"
  done
done
# The installed registry names the archives at the prefix, each build under its key.
registry=$prefix/share/fizzlo/fizzlo-registry.installed
for program in fizzlo fizzlo_qvga; do
  for kind in gui sound; do
    grep -qF "\"$prefix/share/fizzlo/${program}_$kind.arc\"" "$registry" || fail "the registry misses ${program}_$kind.arc"
  done
done
[ "$(grep -c 'dword "ResCount" 0x00000002' "$registry")" = 2 ] || fail "the registry has no ResCount 2 for each build"
# Nothing but installed files under the share folder (no lock, no temporary file).
[ "$(ls "$prefix/share/fizzlo" | wc -l)" = 6 ] || fail "unexpected files in share/fizzlo: $(ls "$prefix/share/fizzlo")"
# The install's own manifest lists exactly the files it put in place, itself included.
manifest=$prefix/share/fizzlo/install_manifest.txt
installed=$(find "$prefix" ! -type d | sort)
[ "$(sort "$manifest")" = "$installed" ] || fail "the manifest is not the installed files: $(diff <(sort "$manifest") <(echo "$installed") || true)"
grep -qx "Exec=$prefix/bin/fizzlo_qvga" "$prefix/share/applications/fizzlo_qvga.desktop" || fail "the QVGA entry does not start the installed program"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/fizzlo.desktop" "$prefix/share/applications/fizzlo_qvga.desktop"
fi

before=$(cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort)
chmod -R a-w "$prefix" # as a player sees a prefix; root is not stopped by it, the check below is
# A run that goes wrong must neither hang nor eat the machine's memory.
limit=""
[ "$sanitized" = ON ] || limit="ulimit -v 4000000;"
# run PROGRAM FRAMES [INPUT]: the installed program with the home, headless, in lock-step; the player has
# quit once the keeper the game started has ended too, so that nothing writes in the home while the test
# looks at it or changes it, or after the install is removed.
run() {
  local status=0
  env -i PATH=/usr/bin:/bin HOME="$home" FIZZLO_VIDEO=null FIZZLO_AUDIO=null FIZZLO_NULL_LOCKSTEP=1 \
      FIZZLO_NULL_FRAMES=$2 FIZZLO_FAKE_FREE_MEMORY=100000000 FIZZLO_SEED=7 ${3:+FIZZLO_NULL_INPUT=$3} \
      ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
      bash -c "$limit exec timeout 120 \"\$0\"" "$prefix/bin/$1" || status=$?
  keepers_ended || fail "the keepers did not end after $1"
  return "$status"
}
data=$home/.local/share/fizzlo
for program in fizzlo fizzlo_qvga; do
  run "$program" 90 || fail "$program ended with $?"
done
chmod -R u+w "$prefix"
after=$(cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort)
[ "$before" = "$after" ] || fail "written under the prefix: $(diff <(echo "$before") <(echo "$after") || true)"

# The player's folder: private, with the registry seeded from the installed one, the lock and the
# window folder beside it, and the game's own files.
[ "$(stat -c %a "$data")" = 700 ] || fail "$data is not private"
[ -f "$data/fizzlo-registry.txt" ] || fail "no registry in $data"
grep -qF "\"$prefix/share/fizzlo/fizzlo_gui.arc\"" "$data/fizzlo-registry.txt" || fail "the player's registry misses the archives"
ls "$data"/fizzlo-*.lock >/dev/null 2>&1 || fail "no instance lock in $data"
[ -d "$data/fizzlo-registry.txt.windows" ] || fail "no window folder in $data"
ls "$data"/*.ino >/dev/null 2>&1 || fail "no files of the game in $data: $(ls "$data")"

# A second start keeps the player's registry: a value written to it stays.
printf '\n[HKEY_LOCAL_MACHINE\\InstallCheck]\ndword "Kept" 0x00000001\n' >> "$data/fizzlo-registry.txt"
run fizzlo 30 || fail "the second start ended with $?"
grep -qF 'dword "Kept" 0x00000001' "$data/fizzlo-registry.txt" || fail "the player's registry was replaced"

# Each build keeps its own files: a game of each, left by closing the window, is there afterwards.
source "$(dirname "$0")/game-input.sh"
for program in fizzlo fizzlo_qvga; do
  run "$program" 200 "$work/$program.input" || fail "the game of $program ended with $?"
done
[ "$(saved_mode "$data/gamestate.ino")" = fizzlo_vga ] || fail "no VGA game saved in $data"
[ "$(saved_mode "$data/qvga/gamestate.ino")" = fizzlo_qvga ] || fail "no QVGA game saved in $data/qvga"
[ ! -e "$data/qvga/fizzlo-registry.txt" ] || fail "the QVGA build has a registry of its own"

# A damaged player's registry: the archive count renamed, a line that cannot be read, and a volume of
# the player's own. Two starts both run; the count comes back from the installed registry, the volume
# stays, and the damaged file is kept beside the registry.
sed -i 's/"ResCount"/"ResCounX"/; s/"sound_vol" 0x[0-9A-F]*/"sound_vol" 0x00000021/' "$data/fizzlo-registry.txt"
echo 'dword "damaged' >> "$data/fizzlo-registry.txt"
for start in 1 2; do
  run fizzlo 30 2> "$work/damaged.err" || fail "start $start after the damage ended with $?: $(cat "$work/damaged.err")"
  ! grep -q "Not all resource files" "$work/damaged.err" || fail "start $start after the damage found no archives"
done
[ "$(grep -c 'dword "ResCount" 0x00000002' "$data/fizzlo-registry.txt")" = 2 ] || fail "ResCount did not come back"
grep -qF 'dword "sound_vol" 0x00000021' "$data/fizzlo-registry.txt" || fail "the player's volume was replaced"
grep -qF 'dword "damaged' "$data/fizzlo-registry.txt.unreadable" || fail "the damaged registry was not kept"

# Temporaries of saves cut short go at the start of the build that wrote them; other files stay.
for f in gamestate.ino.tmp qvga/hscores_classic.ino.tmp fizzlo-registry.txt.tmp fizzlo-registry.txt.seed.4242 notes.tmp; do
  echo half > "$data/$f"
done
run fizzlo 30 || fail "the start with leftovers ended with $?"
for f in gamestate.ino.tmp fizzlo-registry.txt.tmp fizzlo-registry.txt.seed.4242; do
  [ ! -e "$data/$f" ] || fail "$f was left"
done
[ -e "$data/qvga/hscores_classic.ino.tmp" ] || fail "the VGA build removed a file of the QVGA build"
run fizzlo_qvga 30 || fail "the QVGA start with leftovers ended with $?"
[ ! -e "$data/qvga/hscores_classic.ino.tmp" ] || fail "qvga/hscores_classic.ino.tmp was left"
[ "$(cat "$data/notes.tmp")" = half ] || fail "a file that is not the game's went"
[ "$before" = "$(cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort)" ] || fail "written under the prefix"

# Without a home (HOME unset, the user unknown to the user database) the game says so once and writes
# nothing, in the current folder or anywhere else. Only root can run the game as such a user.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  nohome=$work/nohome
  mkdir -m 777 "$nohome"
  chmod 755 "$work"
  uid=54321
  while getent passwd "$uid" >/dev/null; do uid=$((uid + 1)); done
  status=0
  (cd "$nohome" && setpriv --reuid="$uid" --regid="$uid" --clear-groups \
     env -i PATH=/usr/bin:/bin FIZZLO_VIDEO=null FIZZLO_AUDIO=null FIZZLO_NULL_FRAMES=30 \
         FIZZLO_FAKE_FREE_MEMORY=100000000 ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} \
         ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} timeout 120 "$prefix/bin/fizzlo") 2> "$work/nohome.err" \
    || status=$?
  [ "$status" = 1 ] || fail "the start without a home ended with $status"
  [ "$(wc -l < "$work/nohome.err")" = 1 ] && grep -q "no folder for the player's files" "$work/nohome.err" \
    || fail "the start without a home said: $(cat "$work/nohome.err")"
  [ -z "$(ls -A "$nohome")" ] || fail "the start without a home wrote $(ls -A "$nohome")"
  [ "$before" = "$(cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort)" ] || fail "written under the prefix"
else
  echo "not run as root: the start without a home is not checked here"
fi

# XDG_DATA_HOME moves the folder.
xdg=$work/xdg
env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$xdg" FIZZLO_VIDEO=null FIZZLO_AUDIO=null \
    FIZZLO_NULL_LOCKSTEP=1 FIZZLO_NULL_FRAMES=30 FIZZLO_FAKE_FREE_MEMORY=100000000 \
    ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} timeout 120 "$prefix/bin/fizzlo_qvga" || fail "the run with XDG_DATA_HOME failed"
keepers_ended || fail "the keepers did not end after the run with XDG_DATA_HOME"
[ -f "$xdg/fizzlo/fizzlo-registry.txt" ] || fail "XDG_DATA_HOME is not followed"

# Packaging: DESTDIR stages the files, the registry names the final prefix.
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /opt/fizzlo >/dev/null
grep -qF '"/opt/fizzlo/share/fizzlo/fizzlo_gui.arc"' "$stage/opt/fizzlo/share/fizzlo/fizzlo-registry.installed" \
  || fail "the staged registry does not name the final prefix"
grep -qx "Exec=/opt/fizzlo/bin/fizzlo" "$stage/opt/fizzlo/share/applications/fizzlo.desktop" || fail "the staged entry does not start the final program"
[ ! -e "$stage/opt/fizzlo/share/fizzlo/install_manifest.txt" ] || fail "a staged install has a manifest of its own"

# Removing the install with the README's command after a package was made from the build (cpack, as the
# staged install above, rewrites the build's install_manifest.txt with its own paths): exactly the
# installed files go; a file beside them that the install did not put there stays.
cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$work/package" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
echo kept > "$prefix/share/fizzlo/not-installed"
# The player has quit (run waits for the keepers): a keeper still waiting for its game would, once the
# install is gone, keep its registry beside itself.
xargs -d '\n' rm -f < "$prefix/share/fizzlo/install_manifest.txt"
left=$(find "$prefix" ! -type d)
[ "$left" = "$prefix/share/fizzlo/not-installed" ] || fail "the uninstall left or removed the wrong files: $left"
[ -f "$data/fizzlo-registry.txt" ] || fail "the uninstall removed the player's files"
echo "installed game ok"
