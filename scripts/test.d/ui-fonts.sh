#!/usr/bin/env bash
# The packaged font files are the ones whose provenance assets/fonts/README.md records.
set -euo pipefail
cd "$(dirname "$0")/../../assets/fonts"
sha256sum --quiet -c SHA256SUMS
echo "fonts: checksums match"
