#!/usr/bin/env bash
# Every C++ source of ours is formatted with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -v -E '^(third_party|vendor)/')
if [ ${#files[@]} -eq 0 ]; then
    exit 0
fi
if clang-format --dry-run -Werror "${files[@]}" 2>/tmp/format-check.log; then
    echo "format: ${#files[@]} files formatted"
else
    grep -E '^[^ ].*: (error|warning)' /tmp/format-check.log | cut -d: -f1 | sort -u | sed 's/^/needs clang-format: /'
    exit 1
fi
