// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// interface/*.cpp under many threads: workers' round trips and the churn of handles.
// Many threads on the one module, as a multi-channel host drives it: each
// worker creates a coder and a decoder of its own, renders symbols, feeds
// them through its decoder in chunks of random length and checks that it
// gets back exactly what it fed, then deletes both; churn threads meanwhile
// create and delete batches of objects (the table grows, shrinks and hands
// handles back and forth) and call with handles that name nothing. A
// second case deletes and tears down while calls on the objects are still
// running. Built on its own and run under ThreadSanitizer in CI, which
// reports any unsynchronised access; the plain and sanitizer builds run it
// too.
#include "dtmf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "interface/module_state.h"
#include "support/module_fixture.h"

namespace {

constexpr int kWorkers = 6;
constexpr int kChurners = 2;
constexpr int kRoundsPerWorker = 60;
constexpr int kBatchesPerChurner = 600;
constexpr int32_t kMaxHandle = 4096;  // far above what the threads hold at once

// Which handles some thread holds: a creation must never return one that is
// still held. Cleared before the deletion, so that a reuse right after it
// finds the mark gone.
std::atomic<int> g_held[kMaxHandle + 1];

// Records a fresh handle; the description of what went wrong, or empty.
std::string Claim(int32_t handle)
{
    if (handle <= 0 || handle > kMaxHandle) return "creation returned handle " + std::to_string(handle);
    if (g_held[handle].exchange(1) != 0) return "handle " + std::to_string(handle) + " handed out twice";
    return {};
}

int32_t Release(int32_t handle)
{
    g_held[handle].store(0);
    return DTMF_DeleteObject(handle);
}

std::string Keys(const std::vector<int32_t>& codes)
{
    std::string s;
    for (int32_t c : codes) s += "0123456789ABCD*#"[c & 15];
    return s;
}

// Mono 16-bit PCM into pairs with a silent channel 1, then 100 ms of
// silence so that the last symbol is finished.
std::vector<int16_t> Pairs(const int16_t* pcm, int32_t samples)
{
    std::vector<int16_t> pairs(2 * (static_cast<std::size_t>(samples) + 4410), 0);
    for (int32_t i = 0; i < samples; ++i) pairs[2 * static_cast<std::size_t>(i)] = pcm[i];
    return pairs;
}

// One worker: the symbols it fed and the symbols it got, round by round.
std::string Work(unsigned seed)
{
    std::mt19937 random(seed);
    for (int round = 0; round < kRoundsPerWorker; ++round) {
        std::vector<int32_t> codes(1 + random() % 8);
        for (int32_t& c : codes) c = static_cast<int32_t>(random() % 16);
        const int32_t coder = DTMF_CreateCoder(static_cast<int32_t>(codes.size()), codes.data(), nullptr);
        std::string problem = Claim(coder);
        if (!problem.empty()) return problem;
        const auto* pcm = static_cast<const int16_t*>(DTMF_GenerateSignal(coder));
        if (pcm == nullptr) return "no signal";
        const std::vector<int16_t> pairs = Pairs(pcm, DTMF_GetOutputBufferSize(coder) / 2);

        // Half the decoders dither: all of them draw from the one generator.
        ::cDTMFparameters p;
        DTMF_DefaultParameters(&p);
        p.m_fNoiseLevel = -70.0f;
        const int32_t decoder = DTMF_CreateDecoder(16, (round % 2) * DTMF_OPTION_DITHER, &p);
        problem = Claim(decoder);
        if (!problem.empty()) return problem;
        const int32_t total = static_cast<int32_t>(pairs.size() / 2);
        for (int32_t done = 0; done < total;) {
            const int32_t n = std::min<int32_t>(total - done, 1 + static_cast<int32_t>(random() % 3000));
            if (DTMF_Decoder(decoder, pairs.data() + 2 * static_cast<std::size_t>(done), n) < 0) return "decoder failed";
            done += n;
        }
        std::vector<int32_t> got;
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr)) >= 0;) got.push_back(s);
        if (got != codes) return "fed " + Keys(codes) + ", got " + Keys(got);
        if (Release(decoder) != 1 || Release(coder) != 1) return "deletion failed";
    }
    return {};
}

// One churner: batches of up to 40 objects, each checked through a call,
// deleted in a shuffled order; calls with handles that name nothing.
std::string Churn(unsigned seed)
{
    std::mt19937 random(seed);
    const int32_t codes[] = {1, 2};
    for (int batch = 0; batch < kBatchesPerChurner; ++batch) {
        std::vector<int32_t> handles;
        std::vector<bool> isCoder;
        const int size = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < size; ++i) {
            const bool coder = random() % 2 == 0;
            const int32_t h = coder ? DTMF_CreateCoder(2, codes, nullptr) : DTMF_CreateDecoder(1 + i, 0, nullptr);
            const std::string problem = Claim(h);
            if (!problem.empty()) return problem;
            handles.push_back(h);
            isCoder.push_back(coder);
        }
        for (std::size_t i = 0; i < handles.size(); ++i) {
            const bool ok = isCoder[i] ? DTMF_GetOutputBufferSize(handles[i]) == 14112
                                       : DTMF_GetReceiveBufferSizeInSymbols(handles[i]) == static_cast<int32_t>(i) + 1;
            if (!ok) return "handle " + std::to_string(handles[i]) + " answered for another object";
        }
        for (int32_t h : {0, -1, INT32_MIN, kMaxHandle + 1, INT32_MAX}) {
            if (DTMF_Decoder(h, codes, 1) != -1 || DTMF_GetOutputBufferSize(h) != -1 || DTMF_DeleteObject(h) != 0)
                return "handle " + std::to_string(h) + " named an object";
        }
        std::vector<std::size_t> order(handles.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        for (std::size_t i : order)
            if (Release(handles[i]) != 1) return "deletion of " + std::to_string(handles[i]) + " failed";
    }
    return {};
}

class ThreadsStressTest : public dtmf_test::ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        for (auto& held : g_held) held.store(0);
    }
};

TEST_F(ThreadsStressTest, WorkersGetWhatTheyFedWhileOthersChurnTheTable)
{
    std::vector<std::string> problems(kWorkers + kChurners);
    std::vector<std::thread> threads;
    for (int t = 0; t < kWorkers; ++t) threads.emplace_back([t, &problems] { problems[t] = Work(1000u + t); });
    for (int t = 0; t < kChurners; ++t)
        threads.emplace_back([t, &problems] { problems[kWorkers + t] = Churn(2000u + t); });
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 0; t < problems.size(); ++t) EXPECT_EQ(problems[t], "") << "thread " << t;

    const dtmf::cObjectTable& table = *dtmf::Module().m_pObjectTable;
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.IsUsable(), 1);
    EXPECT_GT(table.Capacity(), 32);  // the churners made it grow under the workers
}

// Decoders fed without pause by their threads; the main thread deletes some
// of them and then tears the module down. Every call either ran on its
// object or answered -1, the deletions and the teardown waited for calls in
// flight (the sanitizers see any use after free), and no object is left.
TEST_F(ThreadsStressTest, DeletionAndTeardownMeetCallsInFlight)
{
    std::vector<int16_t> signal(2 * 441 * 7);
    std::mt19937 random(7);
    for (int16_t& s : signal) s = static_cast<int16_t>(static_cast<int>(random() % 2001) - 1000);
    constexpr int kThreads = 6;
    std::vector<int32_t> handles(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        handles[t] = DTMF_CreateDecoder(8, (t % 2) * DTMF_OPTION_DITHER, nullptr);
        ASSERT_EQ(handles[t], t + 1);
    }
    std::atomic<int> started{0};
    std::vector<long> calls(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const int32_t n = 1 + 97 * t;
            for (;;) {
                const int32_t r = DTMF_Decoder(handles[t], signal.data(), n);
                if (r < 0) break;
                if (++calls[t] == 1) started.fetch_add(1);
                DTMF_PopSymbolFromReceiveBuffer(handles[t], nullptr);
            }
        });
    }
    // Every thread has made a call before the first deletion.
    while (started.load() < kThreads) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int t = 0; t < kThreads; t += 2) EXPECT_EQ(DTMF_DeleteObject(handles[t]), 1) << t;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    dtmf::ModuleProcessDetach();
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(DTMF_GetIDVersion(), 0);
    EXPECT_EQ(dtmf::Module().m_pObjectTable->Count(), 0);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_GT(calls[t], 0) << t;
        EXPECT_EQ(DTMF_DeleteObject(handles[t]), 0) << t;
    }
}

}  // namespace
