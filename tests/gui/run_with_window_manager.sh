#!/usr/bin/env bash
# Runs a test program on an X server of its own with a window manager, the way an operator's
# screen runs the station: Xvfb on a free display, openbox on it, then the program with Qt's X11
# platform. Skips (exit 77) only when there is no X server binary at all.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIPPED: no X server binary (Xvfb) on this machine; install xvfb to run this test"
    exit 77
fi
for tool in openbox xdotool xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAILED: $tool is missing (scripts/install-deps installs it)"
        exit 1
    fi
done

work=$(mktemp -d)
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${xs:-}" ] && kill "$xs" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xs=$!
read -r -t 15 number <"$work/display" || { echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$number"

# On a loaded machine the new server can take a moment before it accepts clients: wait for it,
# and start the window manager again should it still fail to open the display.
for _ in $(seq 1 200); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
done
for attempt in 1 2 3; do
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break 2
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.05
    done
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    sleep 0.5
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "FAILED: the window manager did not start"
    cat "$work/openbox.log"
    exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
