# Sourced by the install tests (with work set): the keepers (fsguard) that games started from programs
# under $work. A game starts its keeper beside it; the keeper looks once a second whether the game's
# window is gone and may then still read and write the player's registry. A player has quit once both
# have ended.

# The keepers of programs under $work that are still running, one "/proc/PID EXE" a line.
keepers_running() {
  local literal
  literal=$(printf '%s' "$work" | sed 's/[][*?\\]/\\&/g')
  # A process that ends while it is looked at is no keeper left.
  find /proc/[0-9]*/exe -maxdepth 0 \( -lname "$literal/*/fsguard" -o -lname "$literal/*/fsguard (deleted)" \) \
    -printf '%h %l\n' 2>/dev/null || true
}

# Waits for those keepers to end, however long the machine takes; gives up (status 1, naming them on
# stderr) only when one is still there after five minutes, which no keeper whose game has ended takes.
keepers_ended() {
  local deadline=$((SECONDS + 300)) left
  while left=$(keepers_running) && [ -n "$left" ]; do
    if ((SECONDS >= deadline)); then
      echo "keepers still running after 300 s: $left" >&2
      return 1
    fi
    sleep 0.1
  done
}
