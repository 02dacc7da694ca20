#!/usr/bin/env bash
# The long fuzz run: each parser of outside input for the given seconds (default 600) or
# runs (runs=10000000), with the executions of each; "jobs=N" runs N targets at a time.
# See scripts/fuzz.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/fuzz "${1:-600}" ${2:+"$2"}
