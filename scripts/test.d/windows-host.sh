#!/usr/bin/env bash
# Cross-builds the Windows host with mingw-w64 and runs its system-channel and plug-in
# registration checks under wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
    -DZOLVO_HOST_ONLY=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-win
wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
    echo "windows-host: wine is not installed; built only"
    exit 0
fi
export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all
"$wine" build-win/bin/win_system_channel_check.exe
"$wine" build-win/bin/win_plugin_registrant_check.exe
# Without its application library the program ends with status 1.
status=0
"$wine" build-win/bin/zolvo_studio.exe >/dev/null 2>&1 || status=$?
if [ "$status" -ne 1 ]; then
    echo "FAIL: zolvo_studio.exe without data\\app.so ended with status $status, not 1"
    exit 1
fi
echo "ok: zolvo_studio.exe without its application library ends with status 1"
