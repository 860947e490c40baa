// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "interruption.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dtmf {
namespace tool {
namespace {

volatile std::sig_atomic_t g_nSignal = 0;
std::atomic<const char*> g_pRemove{nullptr};
int g_nNullInput = -1;  // /dev/null, opened in advance

void OnSignal(int signal)
{
    g_nSignal = signal;
    // libsndfile repeats a read that a signal interrupted: standard input
    // becomes /dev/null, so that the repeated read meets the end of input.
    if (g_nNullInput >= 0) dup2(g_nNullInput, STDIN_FILENO);
    // A file being written cannot be finished: remove it, then end the
    // process as the signal would (unlink and raise are safe in a handler).
    const char* path = g_pRemove.load();
    if (path != nullptr) {
        unlink(path);
        std::signal(signal, SIG_DFL);
        raise(signal);
    }
}

}  // namespace

void InstallInterruptionHandlers()
{
    if (g_nNullInput < 0) g_nNullInput = open("/dev/null", O_RDONLY | O_CLOEXEC);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int Interruption()
{
    return static_cast<int>(g_nSignal);
}

int InterruptedStatus(int signal)
{
    return 128 + signal;
}

void SetFileToRemoveOnSignal(const char* path)
{
    g_pRemove.store(path);
}

}  // namespace tool
}  // namespace dtmf
