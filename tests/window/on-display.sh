#!/usr/bin/env bash
# Runs a command on an X display of its own: starts a virtual X server
# (Xvfb, which picks a free display number itself), runs the command there
# with Qt's X11 platform, and stops the server afterwards. There is no window
# manager on this display: windows have no frames, keyboard input goes to the
# window under the pointer, and minimising is what the client asks for.
# Usage: tests/window/on-display.sh COMMAND [ARG...]
set -euo pipefail

if ! command -v Xvfb >/dev/null; then
    echo "on-display.sh: Xvfb is missing; scripts/install-deps.sh test installs it" >&2
    exit 1
fi

work=$(mktemp -d)
xvfb=
stop() {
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
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# Without a session the platform looks for no accessibility bus.
export NO_AT_BRIDGE=1
"$@"
