#!/usr/bin/env bash
# Test peers for the media tests: a LiveKit server (Go module, pinned) in .tools/bin and a
# Python environment in .venv with the LiveKit SDK for the test subscriber. Neither is
# committed nor shipped. Safe to run again: each step is skipped when already in place.
set -euo pipefail
root=${ZOLVO_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

livekit_version=v1.13.5
python_packages=("livekit==1.2.0" "livekit-api==1.2.2")

mkdir -p .tools/bin
stamp=.tools/bin/livekit-server.version
if [ -x .tools/bin/livekit-server ] && [ "$(cat "$stamp" 2>/dev/null)" = "$livekit_version" ]; then
    echo "livekit-server $livekit_version present"
else
    command -v go >/dev/null || { echo "setup: Go is needed to build livekit-server" >&2; exit 1; }
    echo "building livekit-server $livekit_version (takes a few minutes)"
    # One build job at a time: the machines have two cores shared with other work.
    GOBIN="$root/.tools/bin" GOFLAGS="-buildvcs=false -p=2" \
        go install "github.com/livekit/livekit-server/cmd/server@$livekit_version"
    mv -f .tools/bin/server .tools/bin/livekit-server
    echo "$livekit_version" > "$stamp"
fi

wanted="${python_packages[*]}"
if [ -x .venv/bin/python ] && [ "$(cat .venv/.zolvo-packages 2>/dev/null)" = "$wanted" ]; then
    echo "python test environment present"
else
    python3 -m venv .venv
    .venv/bin/python -m pip install --quiet --upgrade pip
    .venv/bin/python -m pip install --quiet "${python_packages[@]}"
    echo "$wanted" > .venv/.zolvo-packages
fi
