# Sourced by the install tests (with source, build and work set): the input that starts a new game in
# each build and leaves it running when the window closes at frame 200, written to
# $work/PROGRAM.input, and the gamemode of a saved game.

# The middle of a button, from the build's layout text: "X Y".
middle() {
  awk -v section="[$2]" '$0 == section { found = 1; next }
    found && /^rect=/ { split(substr($0, 6), r, " "); print int(r[1] + r[3] / 2), int(r[2] + r[4] / 2); exit }
    /^\[/ { found = 0 }' "$source/content/screens/layout-$1.txt"
}
tap() {
  echo "$1 down $2"
  echo "$(($1 + 1)) up $2"
}
for entry in vga:fizzlo:240_320 qvga:fizzlo_qvga:120_160; do
  IFS=: read -r size program centre <<< "$entry"
  { tap 5 "${centre/_/ }"
    tap 45 "$(middle "$size" mainmenu_newgame_btn)"
    tap 95 "$(middle "$size" newgame_startgame_btn)"; } > "$work/$program.input"
  chmod 644 "$work/$program.input"
done

saved_mode() {
  "$build/tools/inodump" --scramble "$1" 2>/dev/null | sed -n 's/^gamemode=//p'
}
