#!/bin/sh
# Inside an X session: starts haunt's window (the command line given), drags the mouse
# upward in it as a player would, and waits for the game to end by itself.
# There is no window manager under Xvfb: windowfocus works, windowactivate does not.
set -eu
"$@" &
game=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^haunt$' | head -n 1)
if [ -z "$window" ]; then
  echo "drag_in_window: the haunt window did not appear" >&2
  kill "$game" 2>/dev/null || true
  exit 1
fi
xdotool windowfocus --sync "$window"
# Separate commands: chained after a --window command, the press would be sent to the
# window as a synthetic event instead of a real (XTEST) one.
xdotool mousemove --window "$window" 270 700
xdotool mousedown 1
# The finger goes down, then moves over a few frames, as a player's drag does.
sleep 0.3
for y in 680 650 620 590 560 530 500 470 440 410; do
  xdotool mousemove --window "$window" 270 "$y"
  sleep 0.05
done
sleep 1.5
xdotool mouseup 1
wait "$game"
