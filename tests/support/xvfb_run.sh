#!/usr/bin/env bash
# Runs a test program in a virtual X display of its own: starts Xvfb on a display number
# the server picks itself (-displayfd), runs the program on the toolkit's X11 platform and
# stops the server afterwards. Usage: xvfb_run.sh PROGRAM [ARGUMENTS...]
set -u
if ! command -v Xvfb >/dev/null; then
    echo "xvfb_run: Xvfb is not installed (Debian package xvfb)" >&2
    exit 1
fi

workdir=$(mktemp -d)
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$workdir"
}
trap cleanup EXIT

# Wide enough for a 1920-pixel window; 24-bit colour as on a desktop.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset \
    3>"$workdir/display" 2>"$workdir/xvfb.log" &
server=$!
display=""
for _ in $(seq 1 600); do
    display=$(cat "$workdir/display" 2>/dev/null)
    [ -n "$display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "xvfb_run: Xvfb did not start:" >&2
        cat "$workdir/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
if [ -z "$display" ]; then
    echo "xvfb_run: Xvfb named no display" >&2
    exit 1
fi

export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$@"
