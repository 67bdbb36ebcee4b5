#!/bin/sh
# Inside an X session: starts haunt's window on the pig level (the command line given, a
# 540 x 960 window writing its --trace to TRACE) and wins it as a player would, with real
# mouse events: a drag toward the pig, held until the pig is taken; a click on the win
# screen's Next once it shows; then Esc and a click on the pause menu's Quit.
# Each step waits for the trace to show the game got there, never for a fixed time, so a
# slow machine only makes the play take longer. Usage: win_pig_in_window.sh TRACE COMMAND...
set -eu
trace=$1
shift
"$@" &
game=$!

fail() {
  echo "win_pig_in_window: $1" >&2
  kill "$game" 2>/dev/null || true
  exit 1
}

# Waits for a trace line holding the text $1 (what it means: $2), three minutes at most.
wait_for() {
  tries=1800
  until grep -qF "$1" "$trace" 2>/dev/null; do
    kill -0 "$game" 2>/dev/null || fail "the game ended before $2"
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no $2 in the trace within three minutes"
    sleep 0.1
  done
}

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^haunt$' | head -n 1)
[ -n "$window" ] || fail "the haunt window did not appear"
xdotool windowfocus --sync "$window"
wait_for '"kind":"scene"' "first frame"

# The pig stands up and to the left of the spirit, along (-8, -15) in window pixels. Every
# point of the drag lies on that line from the press, so however many of the moves a frame
# sees, the spirit runs the same way. Separate commands, as in drag_in_window.sh: real
# (XTEST) events, not synthetic ones.
xdotool mousemove --window "$window" 270 700
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$window" $((270 - 8 * step)) $((700 - 15 * step))
done
wait_for '"kind":"tag","object":"pig","value":"Player"' "the pig taken"
xdotool mouseup 1

# Next is centred at 40% of the height from the bottom.
wait_for '"object":"hud/winScreen","value":true' "win screen"
xdotool mousemove --window "$window" 270 576
xdotool click 1
wait_for '"param":"level_finish"' "level_finish report"

# In a level the pause menu lists Resume, Restart level, Level select and Quit; Quit is
# centred 621 pixels of the game's 1920 above the bottom.
xdotool key Escape
xdotool mousemove --window "$window" 270 650
xdotool click 1
tries=300
while kill -0 "$game" 2>/dev/null; do
  tries=$((tries - 1))
  [ "$tries" -gt 0 ] || fail "the game still runs half a minute after Quit was clicked"
  sleep 0.1
done
wait "$game"
