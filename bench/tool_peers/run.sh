#!/bin/sh
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Renders symbol strings with `dtmf generate` at its defaults (or with the
# options given to this script, e.g. --tone 40 --pause 40) and prints what
# three independent receivers decode from them: SpanDSP (8000 Hz),
# multimon-ng (22050 Hz) and dtmf2num (the default 44100 Hz WAV, and 48000
# Hz). The rates other than the coder's are the tool's own conversion.
#   bench/tool_peers/run.sh [GENERATE OPTIONS...]
# DTMF=path/to/dtmf picks the tool (default build/bin/dtmf). Needs
# libspandsp-dev, multimon-ng and dtmf2num (Debian packages) and a C
# compiler. A measurement, not a test: it prints, it asserts nothing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tool=${DTMF:-$here/../../build/bin/dtmf}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/spandsp_rx" "$here/spandsp_rx.c" -lspandsp

strings="0123456789ABCD*# 5551234987#*0A1B2C3D 9876543210#*DCBA1357 1111122222333334444455555"
total=0
missed_spandsp=0
missed_multimon=0
missed_dtmf2num=0
printf '%-28s %-28s %-28s %-28s %s\n' "sent" "SpanDSP" "multimon-ng" "dtmf2num 44100" "dtmf2num 48000"
for s in $strings; do
    "$tool" generate "$s" "$@" -r 8000 -o - | "$work/spandsp_rx" > "$work/spandsp.txt"
    "$tool" generate "$s" "$@" -r 22050 -o - |
        multimon-ng -q -t raw -a DTMF - 2>/dev/null | sed -n 's/^DTMF: //p' | tr -d '\n' > "$work/multimon.txt"
    "$tool" generate "$s" "$@" -o "$work/t44.wav"
    "$tool" generate "$s" "$@" -r 48000 -o "$work/t48.wav"
    d44=$(dtmf2num "$work/t44.wav" 2>&1 | sed -n 's/^- DTMF numbers: *//p')
    d48=$(dtmf2num "$work/t48.wav" 2>&1 | sed -n 's/^- DTMF numbers: *//p')
    sp=$(cat "$work/spandsp.txt")
    mm=$(cat "$work/multimon.txt")
    printf '%-28s %-28s %-28s %-28s %s\n' "$s" "$sp" "$mm" "$d44" "$d48"
    total=$((total + 1))
    [ "$sp" = "$s" ] || missed_spandsp=$((missed_spandsp + 1))
    [ "$mm" = "$s" ] || missed_multimon=$((missed_multimon + 1))
    [ "$d44" = "$s" ] && [ "$d48" = "$s" ] || missed_dtmf2num=$((missed_dtmf2num + 1))
done
echo "strings decoded exactly, of $total: SpanDSP $((total - missed_spandsp)), multimon-ng" \
     "$((total - missed_multimon)), dtmf2num (both rates) $((total - missed_dtmf2num))"
