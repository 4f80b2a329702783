#!/usr/bin/env bash
# The layers depend downwards only: no source of a layer includes a header of a layer above it.
# Argument: the source tree.
set -uo pipefail

root="$1"
failures=0

# layer folder, then the folders it must not include
rules=(
    "codec image controls editor app search framework capture"
    "image controls editor app search framework capture"
    "controls editor app search framework capture"
    "editor app search framework capture"
    "framework image codec controls editor app search capture"
    "app search"
)
for rule in "${rules[@]}"; do
    read -r layer above <<<"$rule"
    pattern="#include \"($(echo "$above" | tr ' ' '|'))/"
    found="$(grep -rnE "$pattern" "$root/$layer" --include='*.h' --include='*.cpp' | grep -v "^$root/app/main/")"
    if [ -n "$found" ]; then
        echo "FAILED: $layer/ includes a layer above it:"
        echo "$found"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
