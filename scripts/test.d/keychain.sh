#!/usr/bin/env bash
# Runs the keychain tests against a real Secret Service: a private D-Bus session with
# gnome-keyring unlocked, under a throw-away home so no real keyring is touched. The
# second test signs in on a local backend, restarts the session from the keychain and
# checks that no token reached the preferences file.
set -euo pipefail
cd "$(dirname "$0")/../.."

tests=(build/tests/tst_keychain_secret_store build/tests/tst_session_devserver)
for t in "${tests[@]}"; do
    if [ ! -x "$t" ]; then
        echo "keychain: $t is missing (build first)" >&2
        exit 1
    fi
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/config" "$home/runtime"
chmod 700 "$home/runtime"

HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen ZOLVO_BINARY_DIR="$PWD/build" \
dbus-run-session -- bash -c '
    # The password creates and unlocks the login keyring of this throw-away home.
    eval "$(printf "zolvo-test" | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    status=0
    for t in "$@"; do
        ZOLVO_REAL_KEYCHAIN=1 "$t" || status=1
    done
    exit $status
' keychain "${tests[@]/#/$PWD/}"
