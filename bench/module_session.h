// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The module's lifecycle as the benchmarks drive it, in place of the
// loader: built and attached for a scope (or between a benchmark's setup
// and teardown hooks), detached and released after it. The tests do the
// same in tests/support/module_fixture.h.
#ifndef DTMF_BENCH_MODULE_SESSION_H
#define DTMF_BENCH_MODULE_SESSION_H

#include "interface/module_state.h"

namespace dtmf::bench {

class ModuleSession {
public:
    ModuleSession() { Start(); }
    ~ModuleSession() { Stop(); }
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    static void Start()
    {
        dtmf::ModuleStaticConstruct();
        dtmf::ModuleProcessAttach();
    }
    static void Stop()
    {
        dtmf::ModuleProcessDetach();
        dtmf::ModuleStaticDestruct();
    }
};

}  // namespace dtmf::bench

#endif
