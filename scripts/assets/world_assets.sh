#!/usr/bin/env bash
# Regenerates the viewers map's assets (assets/world, assets/flags and the country names
# table) from the npm packages world-atlas, flag-icons and i18n-iso-countries.
# Usage: scripts/assets/world_assets.sh [output root]   (default: the source tree)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
npm pack --silent world-atlas@2.0.2 flag-icons@7.6.0 i18n-iso-countries@7.14.0 >/dev/null
for name in world-atlas-2.0.2 flag-icons-7.6.0 i18n-iso-countries-7.14.0; do
    mkdir -p "${name%-*}"
    tar xzf "$name.tgz" -C "${name%-*}" --strip-components=1
done
mkdir -p "$out/src/studio_app/analytics"
node "$root/scripts/assets/world_assets.mjs" "$work" "$out"
