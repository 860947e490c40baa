// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// A lock for short critical sections (a slot scan, an allocation, a trace
// line) that needs no thread library: the MinGW builds use the win32 thread
// model, which has no std::mutex or std::thread.
#ifndef DTMF_COMMON_SPIN_LOCK_H
#define DTMF_COMMON_SPIN_LOCK_H

#include <atomic>

namespace dtmf {

// Gives the processor to another thread while this one waits.
void LetOthersRun();

class cSpinLock {
public:
    void Lock();
    void Unlock();

private:
    std::atomic<int> m_nState{0};
};

}  // namespace dtmf

#endif
