// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "common/spin_lock.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sched.h>
#endif

namespace dtmf {

void LetOthersRun()
{
#if defined(_WIN32)
    SwitchToThread();
#else
    sched_yield();
#endif
}

void cSpinLock::Lock()
{
    // The exchange that reads 0 takes the lock; waiters poll with plain loads, yielding between
    // them.
    while (m_nState.exchange(1, std::memory_order_acquire) != 0) {
        while (m_nState.load(std::memory_order_relaxed) != 0) LetOthersRun();
    }
}

// Pairs with Lock's acquire: the next owner sees this one's writes.
void cSpinLock::Unlock() { m_nState.store(0, std::memory_order_release); }

}  // namespace dtmf
