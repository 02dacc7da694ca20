#!/usr/bin/env bash
# Smoke run of the real host: first frame, the plug-ins in their order, a second start with a
# link handed to the running one, clean close on request, status 1 without libapp.so.
set -u
studio="$1"
log=$(mktemp)
second=$(mktemp)
bare=""
trap 'rm -rf "$log" "$second" "$bare"' EXIT
# Links between the two starts of this run only, whatever else runs on the machine.
export ZOLVO_LINKS_SERVER="zolvo-smoke-links-$$"

ZOLVO_HOST_TRACE=1 "$studio" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 200); do
    grep -q "first frame drawn" "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q "first frame drawn" "$log"; then
    echo "FAIL: no first frame"; cat "$log"; kill -9 "$pid" 2>/dev/null; exit 1
fi
echo "ok: first frame drawn"

# The plug-ins this build makes, in their registration order; all of them build on Linux.
order="zolvo_links zolvo_connectivity zolvo_file_selector zolvo_webrtc_media zolvo_livekit zolvo_notifications zolvo_url_launcher"
required="zolvo_links zolvo_connectivity zolvo_file_selector zolvo_webrtc_media zolvo_livekit zolvo_notifications zolvo_url_launcher"
registered=$(sed -n 's/^zolvo_studio: plug-ins registered: //p' "$log")
expected=""
for name in $order; do
    case " $registered " in *" $name "*) expected="$expected $name" ;; esac
done
if [ -z "$registered" ] || [ "${expected# }" != "$registered" ]; then
    echo "FAIL: plug-ins registered out of order: '$registered'"; kill -9 "$pid"; exit 1
fi
for name in $required; do
    case " $registered " in *" $name "*) ;; *)
        echo "FAIL: $name not registered: '$registered'"; kill -9 "$pid"; exit 1 ;;
    esac
done
echo "ok: plug-ins registered in order: $registered"

# A second start with a link hands it to the running one and ends before drawing anything.
ZOLVO_HOST_TRACE=1 timeout 30 "$studio" "zolvo://live" >"$second" 2>&1
status=$?
if [ "$status" -ne 0 ] || grep -q "first frame drawn" "$second"; then
    echo "FAIL: the second start with a link ended with status $status"; cat "$second"
    kill -9 "$pid"; exit 1
fi
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the running studio ended"; cat "$log"; exit 1; }
echo "ok: a second start hands its link over and ends"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: exit status $status after the close request"; cat "$log"; exit 1
fi
echo "ok: closed cleanly"

# The program and its plug-ins where it looks for them, without the application library:
# lib/ beside it in the build tree, the private folder under the prefix when installed.
bare=$(mktemp -d)
folder=$(cd "$(dirname "$studio")" && pwd)
if [ -e "$folder/data/libapp.so" ]; then
    program="$bare/$(basename "$studio")"
    ln -s "$folder/lib" "$bare/lib"
else
    prefix=$(dirname "$folder")
    app=$(find "$prefix/lib" -path '*/zolvo-studio/libapp.so' 2>/dev/null | head -n 1)
    private=$(dirname "${app:-$prefix/lib/zolvo-studio/libapp.so}")
    program="$bare/$(basename "$folder")/$(basename "$studio")"
    mkdir -p "$(dirname "$program")" "$bare/${private#"$prefix"/}"
    for library in "$private"/*.so; do
        [ "$(basename "$library")" = libapp.so ] || ln -s "$library" "$bare/${private#"$prefix"/}/"
    done
fi
cp "$studio" "$program"
"$program" >/dev/null 2>&1
status=$?
if [ "$status" -ne 1 ]; then
    echo "FAIL: without libapp.so the exit status is $status, not 1"; exit 1
fi
echo "ok: missing application library gives exit status 1"
