#!/bin/sh
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Usage: check_exports.sh NM LIBRARY
# Passes when LIBRARY defines exactly the twelve DTMF_ functions and the extensions DTMF_PopSymbolEvent and DTMF_PeekToneInProgress as dynamic
# symbols, besides the few symbols the linker itself adds.
set -u
nm_tool=$1
library=$2

expected="DTMF_CreateCoder
DTMF_CreateDecoder
DTMF_Decoder
DTMF_DeleteObject
DTMF_GenerateSignal
DTMF_GetIDVersion
DTMF_GetNumberOfSymbolsInReceiveBuffer
DTMF_GetOutputBufferSize
DTMF_GetReceiveBufferSizeInSymbols
DTMF_GetSymbolInReceiveBuffer
DTMF_IsReceiveBufferFull
DTMF_PeekToneInProgress
DTMF_PopSymbolEvent
DTMF_PopSymbolFromReceiveBuffer"

table=$("$nm_tool" -D --defined-only "$library") || { echo "cannot read $library"; exit 1; }
status=0

functions=$(printf '%s\n' "$table" | awk '$NF ~ /^DTMF_/ && $(NF-1) == "T" { print $NF }' | sort)
if [ "$functions" != "$expected" ]; then
    echo "DTMF_ functions exported:"; printf '%s\n' "$functions"
    echo "expected:"; printf '%s\n' "$expected"
    status=1
fi

# Anything else must be one of the linker's own markers.
others=$(printf '%s\n' "$table" | awk '!($NF ~ /^DTMF_/ && $(NF-1) == "T") { print $NF }' |
         grep -v -x -E '_init|_fini|_edata|_end|__bss_start|_DYNAMIC|_GLOBAL_OFFSET_TABLE_' || true)
if [ -n "$others" ]; then
    echo "unexpected exports:"; printf '%s\n' "$others"
    status=1
fi

if [ $status -eq 0 ]; then
    echo "1 passed, 0 failed"
else
    echo "0 passed, 1 failed"
fi
exit $status
