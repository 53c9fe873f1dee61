#!/usr/bin/env bash
# hostile-folder.sh BUILD SANITIZED: the game in player folders that are hostile or unusual: links
# planted at every file the games make there and things in the way of the QVGA build's folder (both
# installed and in a build folder); and, installed, a shared file that cannot be copied, a build folder
# that cannot be written, a home whose name is not UTF-8, a relative, missing or read-only home (with
# and without FIZZLO_PROGRAM_DIR), a new account with FIZZLO_PROGRAM_DIR, a second start while the game
# runs, an install moved to another prefix, things other than files at the names of the games' own
# files, and (as root) another user's folders at the temporaries' names in a folder shared with others.
# As root, the games run as an ordinary user (one without an entry in the user database), as a
# player's would.
set -euo pipefail
build=$1
sanitized=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
# Its real path: the keepers are found by the paths of their programs, which the system gives as such.
work=$(realpath "$(mktemp -d)")
chmod 755 "$work"
source "$(dirname "$0")/keepers.sh"
running=""
cleanup() {
  [ -z "$running" ] || kill "$running" 2>/dev/null || true
  keepers_ended || true
  chmod -R u+rwX "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

player=()
owner=$(id -u)
if [ "$owner" = 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv is missing"
  owner=54321
  while getent passwd "$owner" >/dev/null; do owner=$((owner + 1)); done
  player=(setpriv --reuid="$owner" --regid="$owner" --clear-groups)
fi
# A folder of the player's own.
own_folder() {
  mkdir -p "$1"
  chown "$owner:$owner" "$1"
}
# Everything the player's games read lies under $work, so that they never depend on the modes of the
# checkout or of the build folder; $work itself lies in the temporary folder, which must let them in.
"${player[@]}" test -x "$work" || fail "the player (user $owner) cannot enter $work: its parent folders are closed"

prefix=$work/a
cmake --install "$build" --prefix "$prefix" >/dev/null
# Copies of the build's archives for the build folders, and the key each game finds them under.
archives=$work/archives
mkdir "$archives"
game_keys=('fizzlo:SOFTWARE\Velkoworks\Fizzlo VGA SA' 'fizzlo_qvga:SOFTWARE\Velkoworks\Fizzlo SA')
for entry in "${game_keys[@]}"; do
  cp "$build/content/${entry%%:*}/${entry%%:*}"_{gui,sound}.arc "$archives/"
done
chmod -R a+rX "$archives"
limit=""
[ "$sanitized" = ON ] || limit="ulimit -v 4000000;"
# Where the games run: installed ($bin is the prefix's, the player's folder in HOME), or from a build
# folder of the player's own (copies of the programs with a registry beside them that lists the copies
# of the archives, which keep their files there). place KIND NAME sets home, bin and data.
place() {
  home=$work/$2
  own_folder "$home"
  if [ "$1" = installed ]; then
    bin=$prefix/bin
    data=$home/.local/share/fizzlo
  else
    bin=$work/$2-bin
    data=$bin
    own_folder "$bin"
    cp "$build"/programs/{fizzlo,fizzlo_qvga,fsguard} "$bin/"
    for entry in "${game_keys[@]}"; do
      "$build/tools/regseed" "$bin/fizzlo-registry.txt" "${entry#*:}" "$archives/${entry%%:*}"_{gui,sound}.arc \
        || fail "cannot list the archives in $bin/fizzlo-registry.txt"
    done
    chown -R "$owner:$owner" "$bin"
  fi
}
# Variables of the game's own that a part gives every run ("NAME=VALUE").
game_env=()
# play HOME PROGRAM FRAMES [INPUT]: the program in $bin as the player, headless, in lock-step.
play() {
  "${player[@]}" env -i PATH=/usr/bin:/bin HOME="$1" FIZZLO_VIDEO=null FIZZLO_AUDIO=null FIZZLO_NULL_LOCKSTEP=1 \
      FIZZLO_NULL_FRAMES="$3" FIZZLO_FAKE_FREE_MEMORY=100000000 FIZZLO_SEED=7 ${4:+FIZZLO_NULL_INPUT=$4} "${game_env[@]}" \
      ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
      bash -c "$limit exec timeout 120 \"\$0\"" "$bin/$2"
}
# run HOME PROGRAM FRAMES [INPUT]: the same, and the player has quit: the keeper the game started has
# ended too, so that nothing writes in the player's folder while the test looks at it or changes it.
run() {
  local status=0
  play "$@" || status=$?
  keepers_ended || fail "the keepers did not end after $2 in $1"
  return "$status"
}
source "$(dirname "$0")/game-input.sh"
leave_games() {
  run "$1" fizzlo 200 "$work/fizzlo.input" || fail "fizzlo in $1 ended with $?"
  run "$1" fizzlo_qvga 200 "$work/fizzlo_qvga.input" || fail "fizzlo_qvga in $1 ended with $?"
}
expect_saved_games() {
  [ "$(saved_mode "$1/gamestate.ino")" = fizzlo_vga ] || fail "no VGA game saved in $1"
  [ "$(saved_mode "$1/qvga/gamestate.ino")" = fizzlo_qvga ] || fail "no QVGA game saved in $1/qvga"
}

# Files of someone else's that links point at: some there, some to be made.
outside=$work/outside
own_folder "$outside/folder"
for i in $(seq 200); do echo "letter $i" > "$outside/letter$i"; done
echo "a file of the folder" > "$outside/folder/kept.txt"
chown -R "$owner:$owner" "$outside"
stamp_outside() {
  (cd "$outside" && find . -printf '%p %y %s %m\n' | sort && find . -type f -exec md5sum {} + | sort)
}
outside_before=$(stamp_outside)
expect_outside_untouched() {
  [ "$(stamp_outside)" = "$outside_before" ] || fail "$1: files outside changed: $(diff <(echo "$outside_before") <(stamp_outside) || true)"
}

# 1. Links at every path the games make. What they make is learned from games in a folder of their own.
for kind in installed build; do
  place "$kind" learned-$kind
  leave_games "$home"
  # The programs of a build folder are none of the files the games make.
  files=$(cd "$data" && find . -type f ! -path './fizzlo-registry.txt.windows/*' ! -name fizzlo ! -name fizzlo_qvga \
          ! -name fsguard | sed 's|^\./||' | sort)
  echo "$files" | grep -qx 'qvga/gamestate.ino' || fail "the learned files miss qvga/gamestate.ino: $files"
  echo "$files" | grep -qx 'fizzlo-registry.txt.lock' || fail "the learned files miss the registry's lock: $files"
  place "$kind" attacked-$kind
  own_folder "$data"
  n=0
  # A link in the player's folder to a file outside, alternately one that is there and one that is not.
  plant() {
    n=$((n + 1))
    rm -f "$1"
    if [ $((n % 2)) = 0 ]; then ln -s "$outside/letter$n" "$1"; else ln -s "$outside/made$n" "$1"; fi
  }
  for round in 1 2; do
    for f in $files; do
      case $f in qvga/*) [ -d "$data/qvga" ] || continue ;; esac
      case $f in
        *.lock) plant "$data/$f" ;;
        *) plant "$data/$f.tmp" ;;
      esac
    done
    if [ "$round" = 1 ]; then
      ln -s "$outside/folder" "$data/fizzlo-registry.txt.windows"
      ln -s "$outside/folder" "$data/qvga.new"
    else
      plant "$data/fizzlo-registry.txt.windows/.lock"
    fi
    chown -h -R "$owner:$owner" "$home" "$data"
    leave_games "$home"
    expect_outside_untouched "$kind: links, round $round"
    [ -z "$(find "$data" -type l)" ] || fail "$kind: links left in the player's folder: $(find "$data" -type l)"
    expect_saved_games "$data"
  done
done

# 2. Anything but a folder in the way of the QVGA build's folder, or left from a start cut short, is
# put aside or removed, never followed; the QVGA game is saved.
for where in installed build; do
  for kind in file pipe dangling-link link-to-a-file link-to-a-folder leftover-file leftover-link; do
    place "$where" "way-$where-$kind"
    run "$home" fizzlo 30 || fail "$where $kind: the first start ended with $?"
    rm -r "$data/qvga"
    case $kind in
      file) echo mine > "$data/qvga" ;;
      pipe) mkfifo "$data/qvga" ;;
      dangling-link) ln -s "$outside/none" "$data/qvga" ;;
      link-to-a-file) ln -s "$outside/letter1" "$data/qvga" ;;
      link-to-a-folder) ln -s "$outside/folder" "$data/qvga" ;;
      leftover-file) echo half > "$data/qvga.new" ;;
      leftover-link) ln -s "$outside/folder" "$data/qvga.new" ;;
    esac
    chown -h "$owner:$owner" "$data"/qvga*
    run "$home" fizzlo_qvga 200 "$work/fizzlo_qvga.input" 2> "$work/way.err" || fail "$where $kind: the QVGA game ended with $?"
    [ -d "$data/qvga" ] && [ ! -L "$data/qvga" ] || fail "$where $kind: no QVGA folder"
    [ "$(saved_mode "$data/qvga/gamestate.ino")" = fizzlo_qvga ] || fail "$where $kind: no QVGA game saved: $(cat "$work/way.err")"
    [ ! -e "$data/qvga.new" ] && [ ! -L "$data/qvga.new" ] || fail "$where $kind: qvga.new was left"
    case $kind in
      leftover-*) [ ! -e "$data/qvga.unreadable" ] || fail "$where $kind: a leftover was kept" ;;
      *) [ -e "$data/qvga.unreadable" ] || [ -L "$data/qvga.unreadable" ] || fail "$where $kind: what was in the way is gone"
         grep -q "qvga is in the way" "$work/way.err" || fail "$where $kind: not told: $(cat "$work/way.err")" ;;
    esac
    expect_outside_untouched "$where $kind"
  done
done

# 3. A shared file that cannot be copied is named and stays; the rest is copied and the QVGA game is
# saved, at this start and the next. Only an ordinary user is kept from reading a file.
place installed unreadable
run "$home" fizzlo 30 || fail "the start before the unreadable file ended with $?"
rm -r "$data/qvga"
[ -f "$data/hscores_puzzle.ino" ] || fail "no puzzle table to make unreadable: $(ls "$data")"
chmod 000 "$data/hscores_puzzle.ino"
for start in 1 2; do
  rm -f "$data/qvga/gamestate.ino"
  run "$home" fizzlo_qvga 200 "$work/fizzlo_qvga.input" 2> "$work/unreadable.err" || fail "start $start ended with $?"
  ! grep -q "could not save" "$work/unreadable.err" || fail "start $start: $(cat "$work/unreadable.err")"
  [ "$(saved_mode "$data/qvga/gamestate.ino")" = fizzlo_qvga ] || fail "start $start: no QVGA game saved"
  copy_told=$(grep -c "cannot copy $data/hscores_puzzle.ino: Permission denied; it stays where it is" "$work/unreadable.err" || true)
  [ "$copy_told" = $((2 - start)) ] || fail "start $start: the unreadable file told $copy_told times: $(cat "$work/unreadable.err")"
done
[ -f "$data/qvga/hscores_classic.ino" ] || fail "the classic table was not copied"
[ "$(stat -c %a "$data/hscores_puzzle.ino")" = 0 ] || fail "the unreadable table was changed"

# 4. A build folder that cannot be written: the player is told once, in a message box, and plays on.
place installed readonly
run "$home" fizzlo 30 || fail "the start before the read-only folder ended with $?"
chmod 555 "$data/qvga"
run "$home" fizzlo_qvga 200 "$work/fizzlo_qvga.input" 2> "$work/readonly.err" || fail "the read-only start ended with $?"
[ "$(grep -c "Games and high scores cannot be saved in $data/qvga: Permission denied" "$work/readonly.err")" = 1 ] \
  || fail "the read-only folder was not told once: $(cat "$work/readonly.err")"

# 5. A home whose name is not UTF-8: the games save there, byte for byte, and find their games again.
place installed $'Jos\xe9'
leave_games "$home" 2> "$work/latin1.err"
! grep -q "could not save" "$work/latin1.err" || fail "Latin-1 home: $(cat "$work/latin1.err")"
expect_saved_games "$data"
[ -z "$(find "$work" -name $'*\xef\xbf\xbd*')" ] || fail "a folder named with a replacement character: $(find "$work" -name $'*\xef\xbf\xbd*')"

# 6. Homes that give no folder: one line naming the folder and the reason, status 1, nothing written;
# the same when FIZZLO_PROGRAM_DIR keeps the game's files elsewhere.
cwd=$work/cwd
own_folder "$cwd"
mkdir -m 555 "$work/rohome" "$work/locked"
# A missing home is never made, even where it could be.
own_folder "$work/open"
elsewhere=$work/elsewhere
own_folder "$elsewhere"
for files in "" "$elsewhere"; do
  game_env=()
  [ -z "$files" ] || game_env=("FIZZLO_PROGRAM_DIR=$files")
  for entry in "rel:no folder for the player's files" \
               "$work/rohome:cannot make the folder $work/rohome/.local: Permission denied" \
               "$work/locked/home:cannot make the folder $work/locked/home/.local/share/fizzlo in the home $work/locked/home: No such file or directory" \
               "$work/open/home:cannot make the folder $work/open/home/.local/share/fizzlo in the home $work/open/home: No such file or directory"; do
    home=${entry%%:*}
    said=${entry#*:}
    if [ "$home" = rel ] && [ "$(id -u)" != 0 ]; then
      continue # the user database names this user's real home
    fi
    status=0
    (cd "$cwd" && run "$home" fizzlo 30) 2> "$work/home.err" || status=$?
    [ "$status" = 1 ] || fail "HOME=$home ${game_env[*]} ended with $status"
    [ "$(wc -l < "$work/home.err")" = 1 ] && grep -qF "$said" "$work/home.err" \
      || fail "HOME=$home ${game_env[*]} said: $(cat "$work/home.err")"
    [ -z "$(ls -A "$cwd")" ] || fail "HOME=$home ${game_env[*]} wrote $(ls -A "$cwd")"
    [ -z "$(ls -A "$work/open")" ] || fail "HOME=$home ${game_env[*]} made $(ls -A "$work/open")"
    [ -z "$(ls -A "$elsewhere")" ] || fail "HOME=$home ${game_env[*]} wrote $(ls -A "$elsewhere")"
  done
done
game_env=()

# 7. FIZZLO_PROGRAM_DIR on a new account: the data folder is made as on a first start (private, the
# home itself untouched), with the registry seeded from the installed one, the lock and the window folder
# in it; each build keeps its game in the folder the variable names, and nothing of the game's own files
# goes to the data folder.
place installed new-account
home_mode=$(stat -c %a "$home")
for program in fizzlo fizzlo_qvga; do
  own_folder "$work/new-account-$program"
  game_env=("FIZZLO_PROGRAM_DIR=$work/new-account-$program")
  run "$home" "$program" 200 "$work/$program.input" 2> "$work/new-account.err" \
    || fail "$program on a new account with FIZZLO_PROGRAM_DIR ended with $?: $(cat "$work/new-account.err")"
done
game_env=()
[ "$(stat -c %a "$home")" = "$home_mode" ] || fail "the new account's home changed its mode"
for folder in .local .local/share .local/share/fizzlo; do
  [ "$(stat -c %a "$home/$folder")" = 700 ] || fail "$home/$folder is not private"
done
grep -qF "\"$prefix/share/fizzlo/fizzlo_gui.arc\"" "$data/fizzlo-registry.txt" || fail "the new account's registry was not seeded"
ls "$data"/fizzlo-*.lock >/dev/null 2>&1 || fail "no instance lock in $data"
[ -d "$data/fizzlo-registry.txt.windows" ] || fail "no window folder in $data"
[ "$(saved_mode "$work/new-account-fizzlo/gamestate.ino")" = fizzlo_vga ] || fail "no VGA game saved in the folder named"
[ "$(saved_mode "$work/new-account-fizzlo_qvga/gamestate.ino")" = fizzlo_qvga ] || fail "no QVGA game saved in the folder named"
[ -z "$(cd "$data" && ls -d ./*.ino ./*.sco qvga 2>/dev/null)" ] || fail "the game's files went to $data: $(ls "$data")"

# 8. A second start while the game runs touches no registry: a damaged one stays as it is.
place installed second
run "$home" fizzlo 30 || fail "the first start ended with $?"
# Real time, not lock-step: it runs until it is ended. Its start is over once it has drawn frame 30.
own_folder "$work/running-frames"
echo "30 dump" > "$work/running.input"
chmod 644 "$work/running.input"
(exec "${player[@]}" env -i PATH=/usr/bin:/bin HOME="$home" FIZZLO_VIDEO=null FIZZLO_AUDIO=null \
   FIZZLO_FAKE_FREE_MEMORY=100000000 FIZZLO_NULL_INPUT="$work/running.input" FIZZLO_NULL_DUMP="$work/running-frames" \
   ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} "$bin/fizzlo") > "$work/running.out" 2>&1 &
running=$!
# Whether a child of this script still runs (an ended one stays a zombie until it is waited for).
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
deadline=$((SECONDS + 300))
until [ -e "$work/running-frames/frame-00030.png" ]; do
  alive "$running" || fail "the running game ended before frame 30: $(cat "$work/running.out")"
  ((SECONDS < deadline)) || fail "the running game drew no frame 30 in 300 s"
  sleep 0.1
done
ls "$data"/fizzlo-registry.txt.windows/w-* >/dev/null 2>&1 || fail "the running game shows no window"
sed -i 's/"ResCount"/"ResCounX"/' "$data/fizzlo-registry.txt"
echo 'dword "damaged' >> "$data/fizzlo-registry.txt"
registry_before=$(md5sum "$data/fizzlo-registry.txt")
# The keeper of the running game waits for it: the second starts are not waited for as a player's.
play "$home" fizzlo 30 || fail "the second start ended with $?"
play "$home" fizzlo_qvga 30 || fail "the second start of the other build ended with $?"
[ "$(md5sum "$data/fizzlo-registry.txt")" = "$registry_before" ] || fail "a second start wrote the registry"
[ ! -e "$data/fizzlo-registry.txt.unreadable" ] || fail "a second start kept the registry aside"
kill "$running" 2>/dev/null || true
wait "$running" 2>/dev/null || true
running=""
keepers_ended || fail "the keepers did not end after the running game"

# 9. An install moved to another prefix: the old one removed with the README's command, the new one
# finds its archives, and the player's volume stays.
place installed moved
run "$home" fizzlo 30 || fail "the start at the first prefix ended with $?"
run "$home" fizzlo_qvga 30 || fail "the QVGA start at the first prefix ended with $?"
sed -i 's/"sound_vol" 0x[0-9A-F]*/"sound_vol" 0x00000021/' "$data/fizzlo-registry.txt"
grep -qF 'dword "sound_vol" 0x00000021' "$data/fizzlo-registry.txt" || fail "no volume to keep"
old=$prefix
xargs -d '\n' rm -f < "$old/share/fizzlo/install_manifest.txt"
prefix=$work/b
bin=$prefix/bin
cmake --install "$build" --prefix "$prefix" >/dev/null
for program in fizzlo fizzlo_qvga; do
  run "$home" "$program" 30 2> "$work/moved.err" || fail "$program at the new prefix ended with $?: $(cat "$work/moved.err")"
  ! grep -q "Not all resource files" "$work/moved.err" || fail "$program at the new prefix found no archives"
done
grep -qF "\"$prefix/share/fizzlo/fizzlo_gui.arc\"" "$data/fizzlo-registry.txt" || fail "the registry does not list the new archives"
grep -qF "\"$prefix/share/fizzlo/fizzlo_qvga_gui.arc\"" "$data/fizzlo-registry.txt" || fail "the registry does not list the new QVGA archives"
! grep -qF "\"$old/share" "$data/fizzlo-registry.txt" || fail "the registry still lists the old archives"
grep -qF 'dword "sound_vol" 0x00000021' "$data/fizzlo-registry.txt" || fail "the player's volume was lost"
grep -qF "\"$old/share/fizzlo/fizzlo_gui.arc\"" "$data/fizzlo-registry.txt.old" || fail "the old registry was not kept"

# 9. Something other than a file at the name of every file the games wrote, in the data folder and in
# qvga/: a folder with a file in it, a pipe, a device (as root), or a link to one of them, in turn. Each
# is never opened: the saved games and the menu states put it aside (a link as a link) and are written
# anew, a table that gets no new score tells it and leaves it; what the links point to stays as it is,
# and both games are saved. A saved game that is a link to nothing is saved where the link points.
place installed inway
leave_games "$home"
things=$work/things
own_folder "$things"
own_folder "$home/elsewhere"
kinds=(folder pipe)
[ "$(id -u)" != 0 ] || kinds+=(device)
plant_thing() {
  case $1 in
    folder) mkdir "$2" && echo "the player's own" > "$2/inside.txt" ;;
    pipe) mkfifo "$2" ;;
    device) mknod "$2" c 1 3 ;;
  esac
}
# Type, inode and device number of what is at a name (never followed), and a folder's files.
stamp_thing() {
  stat -c '%F %i %t:%T' "$1"
  if [ -d "$1" ] && [ ! -L "$1" ]; then (cd "$1" && find . -type f -exec md5sum {} + | sort); fi
}
records=()
n=0
for f in $(cd "$data" && find . -maxdepth 2 -type f \( -name '*.ino' -o -name '*.sco' \) | sed 's|^\./||' | sort); do
  [ "$f" != qvga/gamestate.ino ] || continue # a link to nothing, below
  kind=${kinds[$((n % ${#kinds[@]}))]}
  link=$(((n / ${#kinds[@]}) % 2))
  n=$((n + 1))
  rm "$data/$f"
  if [ "$link" = 1 ]; then
    thing=$things/${f//\//_}.thing
    plant_thing "$kind" "$thing"
    ln -s "$thing" "$data/$f"
  else
    thing=$data/$f
    plant_thing "$kind" "$thing"
  fi
  records+=("$f|$kind|$link|$thing|$(stamp_thing "$thing" | md5sum)")
done
((n >= 2 * ${#kinds[@]})) || fail "too few files to plant every kind and a link to each: $n"
rm "$data/qvga/gamestate.ino"
ln -s "$home/elsewhere/qvga-game.ino" "$data/qvga/gamestate.ino"
chown -h -R "$owner:$owner" "$data" "$things"
things_before=$(cd "$things" && find . -printf '%p %y %i\n' | sort)
leave_games "$home" 2> "$work/inway.err"
! grep -q "could not" "$work/inway.err" || fail "things in the way: $(cat "$work/inway.err")"
for record in "${records[@]}"; do
  IFS='|' read -r f kind link thing stamp <<< "$record"
  path=$data/$f
  told="it is a $kind"
  [ "$link" = 0 ] || told="it is a link to a $kind"
  case $f in
    hscores_*|qvga/hscores_*)
      grep -qxF "high-score table $path cannot be read: it is a $kind, not a regular file; it is left as it is" "$work/inway.err" \
        || fail "$f ($told) was not told: $(cat "$work/inway.err")"
      if [ "$link" = 1 ]; then [ "$(readlink "$path")" = "$thing" ] || fail "$f: the link was changed"; fi
      [ "$(stamp_thing "$thing" | md5sum)" = "$stamp" ] || fail "$f: the $kind was changed" ;;
    *)
      grep -qxF "$path is in the way ($told); it is kept as $path.unreadable" "$work/inway.err" \
        || fail "$f ($told) was not put aside: $(cat "$work/inway.err")"
      [ -f "$path" ] && [ ! -L "$path" ] || fail "$f was not written anew"
      if [ "$link" = 1 ]; then
        [ "$(readlink "$path.unreadable")" = "$thing" ] || fail "$f: the link put aside points elsewhere"
        [ "$(stamp_thing "$thing" | md5sum)" = "$stamp" ] || fail "$f: the $kind the link points to was changed"
      else
        [ "$(stamp_thing "$path.unreadable" | md5sum)" = "$stamp" ] || fail "$f: the $kind put aside was changed"
      fi ;;
  esac
done
[ "$(cd "$things" && find . -printf '%p %y %i\n' | sort)" = "$things_before" ] || fail "the things the links point to changed"
[ -L "$data/qvga/gamestate.ino" ] || fail "the link to nothing at the QVGA saved game was put aside"
[ "$(saved_mode "$home/elsewhere/qvga-game.ino")" = fizzlo_qvga ] || fail "no QVGA game saved where the link points"
[ "$(saved_mode "$data/gamestate.ino")" = fizzlo_vga ] || fail "no VGA game saved in $data"
expect_outside_untouched "things in the way"

# 10. A folder shared with others (FIZZLO_PROGRAM_DIR, mode 1777) where another user's folder lies at the
# temporary's name of every file a game writes, which the player can neither remove nor rename: the start
# says so for each, every save goes on through the next free name, the other user's folders stay as they
# are, and the game left is saved. Only root can plant another user's folder.
if [ "$(id -u)" = 0 ]; then
  place installed sticky
  run "$home" fizzlo 30 || fail "the start before the shared folder ended with $?"
  for program in fizzlo fizzlo_qvga; do
    learned=$work/learned-$program
    own_folder "$learned"
    game_env=("FIZZLO_PROGRAM_DIR=$learned")
    run "$home" "$program" 200 "$work/$program.input" || fail "$program in $learned ended with $?"
    shared=$work/shared-$program
    mkdir -m 1777 "$shared"
    names=$(cd "$learned" && find . -maxdepth 1 -type f | sed 's|^\./||' | sort)
    echo "$names" | grep -qx gamestate.ino || fail "$program wrote no saved game in $learned: $names"
    for name in $names; do
      mkdir "$shared/$name.tmp"
      echo "another user's" > "$shared/$name.tmp/theirs.txt"
    done
    shared_before=$(cd "$shared" && find . -printf '%p %y %i %u\n' | sort && find . -type f -exec md5sum {} + | sort)
    game_env=("FIZZLO_PROGRAM_DIR=$shared")
    run "$home" "$program" 200 "$work/$program.input" 2> "$work/shared.err" || fail "$program in $shared ended with $?"
    ! grep -q "could not\|kept as" "$work/shared.err" || fail "$program in $shared: $(cat "$work/shared.err")"
    for name in $names; do
      grep -qxF "$shared/$name.tmp is in the way (it is a folder) and cannot be put aside: Operation not permitted; it is left where it is" \
        "$work/shared.err" || fail "$program: the start did not tell $name.tmp: $(cat "$work/shared.err")"
    done
    grep -qxF "$shared/gamestate.ino.tmp is in the way (it is a folder) and cannot be put aside: Operation not permitted; the save goes on through $shared/gamestate.ino.tmp.2" \
      "$work/shared.err" || fail "$program: the save did not tell where it went: $(cat "$work/shared.err")"
    mode=fizzlo_vga
    [ "$program" = fizzlo ] || mode=fizzlo_qvga
    [ "$(saved_mode "$shared/gamestate.ino")" = "$mode" ] || fail "$program: no game saved in $shared"
    [ "$(cd "$shared" && find . -printf '%p %y %i %u\n' | grep -v '^\./[^/ ]* f ' | sort && find . -path './*.tmp/*' -type f -exec md5sum {} + | sort)" \
      = "$(echo "$shared_before" | grep -v '^\./[^/ ]* f ')" ] || fail "$program: another user's folders changed in $shared"
    [ -z "$(find "$shared" -maxdepth 1 -name '*.tmp.[0-9]*')" ] || fail "$program: temporaries left: $(find "$shared" -name '*.tmp.[0-9]*')"
  done
  game_env=()
else
  echo "skipped: another user's folders in a shared folder (only root can plant them)"
fi
echo "hostile folders ok"
