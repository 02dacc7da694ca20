#!/usr/bin/env bash
# Every parser of outside input under libFuzzer for a few seconds from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/fuzz 10
