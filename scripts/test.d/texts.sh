#!/usr/bin/env bash
# Every text a seller reads is written as tr(), not QStringLiteral (scripts/user_texts.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
if python3 scripts/user_texts.py; then
    echo "texts: every user text is marked with tr()"
else
    exit 1
fi
