#!/usr/bin/env bash
# Start-up time: process start → first drawn frame of the sign-in screen in a real window,
# the studio and Chromium opening a minimal local page in --app mode, in one run on one
# virtual X display, warm and cold. Installs nothing: Chromium is measured when `chromium`
# is on the PATH.
#
#   bash bench/startup/run_bench.sh [--runs N] [--studio PATH] [--before PATH] [--probe PATH]
#
# --before PATH measures a second studio (an older build) in the same run, for a before and
# after under the same conditions.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=7
studio="$root/build/bin/zolvo_studio"
probe="$root/build/bin/zolvo_bench_first_frame"
before=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --studio) studio=$2; shift 2 ;;
        --before) before=$2; shift 2 ;;
        --probe) probe=$2; shift 2 ;;
        *) echo "usage: $0 [--runs N] [--studio PATH] [--before PATH] [--probe PATH]" >&2; exit 2 ;;
    esac
done
[ -x "$studio" ] || { echo "no studio at $studio (cmake --build build --target zolvo_studio)" >&2; exit 2; }
[ -x "$probe" ] || { echo "no probe at $probe (cmake --build build --target zolvo_bench_first_frame)" >&2; exit 2; }
chromium=$(command -v chromium || true)

work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

# Both programs start as a new user would: an empty home, no session bus.
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
cat >"$work/minimal.html" <<'HTML'
<!doctype html><html lang="es"><head><meta charset="utf-8"><title>Minimal</title></head>
<body><h1>Hola</h1></body></html>
HTML

studio_cmd=("$studio")
before_cmd=("$before")
chromium_cmd=()
if [ -n "$chromium" ]; then
    chromium_cmd=("$chromium" --user-data-dir="$work/chromium" --no-first-run
        --no-default-browser-check --app="file://$work/minimal.html")
    [ "$(id -u)" -eq 0 ] && chromium_cmd+=(--no-sandbox)
fi

# measure NAME TITLE MODE: one start; prints drawn milliseconds.
measure() {
    local name=$1 title=$2 mode=$3 args=()
    if [ "$mode" = cold ]; then args=(--evict "$work/$name.files"); else args=(--files "$work/$name.files"); fi
    local -n cmd="${name}_cmd"
    "$probe" --title "$title" "${args[@]}" -- "${cmd[@]}" | sed -n 's/.*drawn_ms=//p'
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else printf "%.1f\n", (v[NR/2]+v[NR/2+1])/2}'; }

programs=(studio)
[ -n "$before" ] && programs+=(before)
[ -n "$chromium" ] && programs+=(chromium)
declare -A titles=([studio]="Zolvo Studio" [before]="Zolvo Studio" [chromium]="Minimal")
declare -A results
for name in "${programs[@]}"; do
    measure "$name" "${titles[$name]}" warm >/dev/null # primes the caches and the file list
    # The studio's fonts are read, not mapped: they belong to its cold start too.
    if [ "$name" != chromium ]; then
        program_var="${name}_cmd[0]"
        here=$(dirname "${!program_var}")
        find "$here/data" "$here/lib" "$here/../lib/zolvo-studio" "$here/../share/zolvo-studio" \
            -type f 2>/dev/null >>"$work/$name.files" || true
    fi
done
for mode in warm cold; do
    for name in "${programs[@]}"; do : >"$work/$name.$mode"; done
    for _ in $(seq 1 "$runs"); do
        for name in "${programs[@]}"; do
            measure "$name" "${titles[$name]}" "$mode" >>"$work/$name.$mode"
        done
    done
    for name in "${programs[@]}"; do
        results[$name.$mode]=$(median <"$work/$name.$mode")
        results[$name.$mode.best]=$(sort -n "$work/$name.$mode" | head -n 1)
        echo "$mode $name: median ${results[$name.$mode]} ms of $(tr '\n' ' ' <"$work/$name.$mode")"
    done
done

echo
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
header="start        studio"
[ -n "$before" ] && header="$header    before   after/before"
[ -n "$chromium" ] && header="$header  chromium  studio/chromium"
echo "$header"
# Medians, then the best of the runs (steadier on a machine that is busy with other work).
for key in warm cold warm.best cold.best; do
    line=$(printf '%-9s %5s ms' "$key" "${results[studio.$key]}")
    [ -n "$before" ] && line="$line$(printf ' %6s ms %14s' "${results[before.$key]}" "$(ratio "${results[studio.$key]}" "${results[before.$key]}")")"
    [ -n "$chromium" ] && line="$line$(printf ' %6s ms %16s' "${results[chromium.$key]}" "$(ratio "${results[studio.$key]}" "${results[chromium.$key]}")")"
    echo "$line"
done
[ -n "$chromium" ] || echo "(chromium is not installed: no comparison)"
