#!/usr/bin/env bash
# The committed map assets (assets/world, assets/flags, the country names table) are what
# scripts/assets/world_assets.sh makes from the pinned npm packages.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bash "$root/scripts/assets/world_assets.sh" "$out"
diff -r "$out/assets/world" "$root/assets/world" --exclude=README.md
diff -r "$out/assets/flags" "$root/assets/flags"
diff "$out/src/studio_app/analytics/country_names.inc" "$root/src/studio_app/analytics/country_names.inc"
echo "world assets: the committed files match what the script makes"
