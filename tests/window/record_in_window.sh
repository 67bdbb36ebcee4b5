#!/bin/sh
# Inside an X session: starts haunt's window (the command line given) and plays the record
# fixture as a player would: a click on the bonus button, an upward mouse drag, then the
# Right key held for a moment; waits for the game to end by itself.
set -eu
"$@" &
game=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^haunt$' | head -n 1)
if [ -z "$window" ]; then
  echo "record_in_window: the haunt window did not appear" >&2
  kill "$game" 2>/dev/null || true
  exit 1
fi
xdotool windowfocus --sync "$window"
sleep 0.3
# Separate commands, as in drag_in_window.sh: real (XTEST) events, not synthetic ones.
xdotool mousemove --window "$window" 270 192
xdotool mousedown 1
sleep 0.15
xdotool mouseup 1
sleep 0.3
xdotool mousemove --window "$window" 270 650
xdotool mousedown 1
sleep 0.2
for y in 620 580 540 500 460 420; do
  xdotool mousemove --window "$window" 270 "$y"
  sleep 0.05
done
sleep 0.8
xdotool mouseup 1
xdotool keydown Right
sleep 0.5
xdotool keyup Right
wait "$game"
