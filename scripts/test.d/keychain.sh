#!/usr/bin/env bash
# Runs the keychain test against a real Secret Service: a private D-Bus session with
# gnome-keyring unlocked, under a throw-away home so no real keyring is touched.
set -euo pipefail
cd "$(dirname "$0")/../.."

test_bin=build/tests/tst_keychain_secret_store
if [ ! -x "$test_bin" ]; then
    echo "keychain: $test_bin is missing (build first)" >&2
    exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/config" "$home/runtime"
chmod 700 "$home/runtime"

HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
dbus-run-session -- bash -c '
    # The password creates and unlocks the login keyring of this throw-away home.
    eval "$(printf "zolvo-test" | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    ZOLVO_REAL_KEYCHAIN=1 "$0"
' "$PWD/$test_bin"
