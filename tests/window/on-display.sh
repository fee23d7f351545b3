#!/usr/bin/env bash
# Runs a command on an X display of its own: starts a virtual X server
# (Xvfb, which picks a free display number itself), runs the command there
# with Qt's X11 platform, and stops the server afterwards. By default there is
# no window manager on this display: windows have no frames, keyboard input
# goes to the window under the pointer, and minimising is what the client
# asks for. With --window-manager, openbox runs there first, as on a desktop:
# it activates new windows and gives them the keyboard.
# Usage: tests/window/on-display.sh [--window-manager] COMMAND [ARG...]
set -euo pipefail

manager=false
if [ "${1:-}" = --window-manager ]; then
    manager=true
    shift
fi

if ! command -v Xvfb >/dev/null; then
    echo "on-display.sh: Xvfb is missing; scripts/install-deps.sh test installs it" >&2
    exit 1
fi

work=$(mktemp -d)
xvfb=
openbox=
stop() {
    if [ -n "$openbox" ]; then
        kill "$openbox" 2>/dev/null || true
        wait "$openbox" 2>/dev/null || true
    fi
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop EXIT

# Xvfb writes the display number to fd 3 once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "on-display.sh: Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "on-display.sh: Xvfb gave no display number within 10 s" >&2
    exit 1
fi

export DISPLAY=":$(head -n1 "$work/display")"
if $manager; then
    if ! command -v openbox >/dev/null; then
        echo "on-display.sh: openbox is missing; scripts/install-deps.sh test installs it" >&2
        exit 1
    fi
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    openbox=$!
    # A window manager announces itself on the root window once it runs.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        echo "on-display.sh: openbox did not come up within 10 s:" >&2
        cat "$work/openbox.log" >&2
        exit 1
    fi
fi
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# Without a session the platform looks for no accessibility bus.
export NO_AT_BRIDGE=1
"$@"
