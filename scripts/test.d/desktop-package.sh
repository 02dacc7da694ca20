#!/usr/bin/env bash
# The desktop program as a seller installs it: the desktop entry and the AppStream metainfo
# validate; the Debian package (cpack -G DEB from the Release build) holds the program, its
# private libraries, assets, entry and icons; the installed program passes the smoke run
# (first frame, plug-ins, clean close); the package removes cleanly.
#
# Installed for real (apt-get, then purged) when run as root in CI; elsewhere unpacked into a
# throw-away root, so that a developer's machine is left as it was.
set -euo pipefail
cd "$(dirname "$0")/../.."
export QT_QPA_PLATFORM=offscreen

entry=packaging/linux/com.zolvo.Studio.desktop
metainfo=packaging/linux/com.zolvo.Studio.metainfo.xml
desktop-file-validate "$entry"
appstreamcli validate --no-net "$metainfo"
echo "desktop-package: desktop entry and metainfo valid"

work=$(mktemp -d)
installed=""
cleanup() {
    if [ -n "$installed" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y zolvo-studio >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

(cd build && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/zolvo-studio_*.deb)
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/zolvo_studio /usr/share/applications/com.zolvo.Studio.desktop \
    /usr/share/metainfo/com.zolvo.Studio.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/com.zolvo.Studio.svg \
    /usr/share/icons/hicolor/48x48/apps/com.zolvo.Studio.png \
    /usr/share/icons/hicolor/256x256/apps/com.zolvo.Studio.png \
    /usr/share/zolvo-studio/assets/fonts/Inter_400Regular.ttf; do
    grep -qx "$path" "$work/contents" || { echo "FAIL: the package lacks $path"; exit 1; }
done
grep -q '^/usr/lib/.*zolvo-studio/libapp.so$' "$work/contents" || { echo "FAIL: the package lacks libapp.so"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libqt6widgets6*) ;; *) echo "FAIL: no dependencies from the binaries: $depends"; exit 1 ;; esac
echo "desktop-package: $(basename "$deb") built, $(wc -l <"$work/contents") entries"

if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
    dpkg-query -W zolvo-studio >/dev/null 2>&1 && { echo "FAIL: zolvo-studio is already installed"; exit 1; }
    installed=1
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; exit 1; }
    prefix=/usr
    echo "desktop-package: installed with apt-get"
else
    dpkg -x "$deb" "$work/root"
    prefix="$work/root/usr"
    echo "desktop-package: unpacked into a throw-away root"
fi
desktop-file-validate "$prefix/share/applications/com.zolvo.Studio.desktop"
bash tests/host/smoke.sh "$prefix/bin/zolvo_studio"

if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y zolvo-studio >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; exit 1; }
    installed=""
    dpkg-query -W zolvo-studio >/dev/null 2>&1 && { echo "FAIL: still installed after purge"; exit 1; }
    left=0
    while read -r path; do
        if [ -f "$path" ] || [ -L "$path" ]; then echo "left behind: $path"; left=1; fi
    done <"$work/contents"
    [ -d /usr/lib/zolvo-studio ] || [ -d /usr/share/zolvo-studio ] && { echo "FAIL: private folders left behind"; left=1; }
    [ $left -eq 0 ] || exit 1
    echo "desktop-package: removed cleanly"
fi
echo "desktop-package: all passed"
