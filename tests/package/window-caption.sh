#!/usr/bin/env bash
# Starts a program on the current X display, waits for a visible window with the given caption,
# shows the title as X holds it, and ends the program.
#
#   bash tests/package/window-caption.sh CAPTION COMMAND [ARG...]
set -euo pipefail
caption="$1"
shift
log=$(mktemp)
QT_QPA_PLATFORM=xcb "$@" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; rm -f "$log"' EXIT

# xdotool takes a regular expression; the captions here have no special character but the dot.
pattern="^${caption//./\\.}\$"
window=""
for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1) &&
        [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "no window \"$caption\"; the program said:"
    cat "$log"
    exit 1
fi
title=$(xprop -id "$window" _NET_WM_NAME)
echo "$title"
[ "$title" = "_NET_WM_NAME(UTF8_STRING) = \"$caption\"" ]
