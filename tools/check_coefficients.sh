#!/usr/bin/env bash
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Checks that src/dsp/coefficients.cpp is what tools/design_filters.py writes:
# regenerates it into a temporary file and compares. Exit status 1 and the
# differences when they differ, 2 when the generator cannot run.
# Needs Debian's python3-numpy and python3-scipy.
set -euo pipefail
cd "$(dirname "$0")/.."

python=/usr/bin/python3
checked_in=src/dsp/coefficients.cpp
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT

if ! "$python" tools/design_filters.py --output "$tmp"; then
    echo "check_coefficients: tools/design_filters.py failed" >&2
    exit 2
fi
if ! diff -u "$checked_in" "$tmp"; then
    echo "check_coefficients: $checked_in is out of date; regenerate with:" >&2
    echo "  $python tools/design_filters.py" >&2
    exit 1
fi
echo "check_coefficients: $checked_in is up to date"
