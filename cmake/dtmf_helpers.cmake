# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# dtmf_hide_symbols(<target>...): position-independent objects that export
# nothing but what DTMF_API marks, for every piece of the shared and the
# static library.
function(dtmf_hide_symbols)
  set_target_properties(${ARGN} PROPERTIES
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
