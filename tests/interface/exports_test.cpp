// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// interface/exports.cpp: handles, failure values and creation failures as a host sees them.
// The exports as a host sees them: handles, failure values, creation
// failures. Each test runs on a freshly loaded and attached module.
#include "dtmf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/allocation.h"
#include "decoder/dtmf_decoder.h"
#include "interface/module_state.h"
#include "support/module_fixture.h"

namespace {

using dtmf::allocation_testing::AllocationCount;
using dtmf::allocation_testing::FailAllocationNumber;
using dtmf::allocation_testing::Reset;

const int32_t kCodes[] = {1, 2, 3};

int32_t CreateCoder() { return DTMF_CreateCoder(3, kCodes, nullptr); }

dtmf::cObjectTable& Table() { return *dtmf::Module().m_pObjectTable; }

// Every export that takes a handle, called with it, and the value it answers
// when the handle names nothing it can serve.
struct HandleExport {
    const char* name;
    std::function<intptr_t(int32_t)> call;
    intptr_t failure;
};

const std::vector<HandleExport>& CoderExports()
{
    static const std::vector<HandleExport> exports = {
        {"DTMF_GetOutputBufferSize", [](int32_t h) { return intptr_t{DTMF_GetOutputBufferSize(h)}; }, -1},
        {"DTMF_GenerateSignal", [](int32_t h) { return reinterpret_cast<intptr_t>(DTMF_GenerateSignal(h)); }, 0},
    };
    return exports;
}

const std::vector<HandleExport>& DecoderExports()
{
    static const std::vector<HandleExport> exports = {
        {"DTMF_Decoder",
         [](int32_t h) {
             static int16_t samples[2 * 144] = {};
             return intptr_t{DTMF_Decoder(h, samples, 144)};
         },
         -1},
        {"DTMF_IsReceiveBufferFull", [](int32_t h) { return intptr_t{DTMF_IsReceiveBufferFull(h)}; }, 0},
        {"DTMF_GetReceiveBufferSizeInSymbols",
         [](int32_t h) { return intptr_t{DTMF_GetReceiveBufferSizeInSymbols(h)}; }, 0},
        {"DTMF_GetNumberOfSymbolsInReceiveBuffer",
         [](int32_t h) { return intptr_t{DTMF_GetNumberOfSymbolsInReceiveBuffer(h)}; }, -1},
        {"DTMF_GetSymbolInReceiveBuffer index 0",
         [](int32_t h) { return intptr_t{DTMF_GetSymbolInReceiveBuffer(h, 0)}; }, -1},
        {"DTMF_PopSymbolFromReceiveBuffer",
         [](int32_t h) {
             int32_t remaining = 12345;
             const int32_t symbol = DTMF_PopSymbolFromReceiveBuffer(h, &remaining);
             EXPECT_EQ(remaining, 12345) << "written on failure";
             return intptr_t{symbol};
         },
         -1},
        {"DTMF_PopSymbolFromReceiveBuffer, no count",
         [](int32_t h) { return intptr_t{DTMF_PopSymbolFromReceiveBuffer(h, nullptr)}; }, -1},
        {"DTMF_PopSymbolEvent",
         [](int32_t h) {
             DTMF_SymbolEvent event{};
             event.m_nSize = sizeof event;
             event.m_nSymbol = 12345;
             const int32_t symbol = DTMF_PopSymbolEvent(h, &event);
             EXPECT_EQ(event.m_nSymbol, 12345) << "written on failure";
             return intptr_t{symbol};
         },
         -1},
    };
    return exports;
}

std::vector<HandleExport> AllHandleExports()
{
    std::vector<HandleExport> all = CoderExports();
    all.insert(all.end(), DecoderExports().begin(), DecoderExports().end());
    all.push_back({"DTMF_DeleteObject", [](int32_t h) { return intptr_t{DTMF_DeleteObject(h)}; }, 0});
    return all;
}

// Each export answers its failure value for handle.
void ExpectAllFail(int32_t handle, const std::vector<HandleExport>& exports)
{
    for (const HandleExport& e : exports) EXPECT_EQ(e.call(handle), e.failure) << e.name << "(" << handle << ")";
}

class ExportsTest : public dtmf_test::ModuleTest {};

TEST_F(ExportsTest, VersionAndFirstCoder)
{
    EXPECT_EQ(DTMF_GetIDVersion(), 0x03090400);
    EXPECT_EQ(DTMF_GetIDVersion(), 50922496);
    const int32_t h = CreateCoder();
    EXPECT_EQ(h, 1);
    EXPECT_EQ(DTMF_GetOutputBufferSize(h), 21168);
    void* signal = DTMF_GenerateSignal(h);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(DTMF_GenerateSignal(h), signal);
    const int16_t* samples = static_cast<const int16_t*>(signal);
    EXPECT_EQ(samples[0], 0);
    EXPECT_NE(samples[100], 0);
    EXPECT_EQ(DTMF_DeleteObject(h), 1);
}

TEST_F(ExportsTest, SixteenHandlesThenGrowthByOneBlock)
{
    for (int32_t i = 1; i <= 16; ++i) ASSERT_EQ(CreateCoder(), i);
    EXPECT_EQ(Table().Capacity(), 16);
    EXPECT_EQ(CreateCoder(), 17);
    EXPECT_EQ(Table().Capacity(), 32);
    EXPECT_EQ(Table().Count(), 17);
    // Growth kept every earlier object where it was.
    for (int32_t h = 1; h <= 17; ++h) EXPECT_EQ(DTMF_GetOutputBufferSize(h), 21168) << h;
    for (int32_t h = 17; h >= 1; --h) ASSERT_EQ(DTMF_DeleteObject(h), 1) << h;
    EXPECT_EQ(Table().Capacity(), 32);
    EXPECT_EQ(Table().Count(), 0);
    EXPECT_EQ(CreateCoder(), 1);
}

TEST_F(ExportsTest, LowestFreeHandleIsReused)
{
    ASSERT_EQ(CreateCoder(), 1);
    ASSERT_EQ(CreateCoder(), 2);
    ASSERT_EQ(CreateCoder(), 3);
    EXPECT_EQ(DTMF_DeleteObject(2), 1);
    EXPECT_EQ(CreateCoder(), 2);
    EXPECT_EQ(CreateCoder(), 4);
    EXPECT_EQ(DTMF_DeleteObject(1), 1);
    EXPECT_EQ(DTMF_DeleteObject(3), 1);
    EXPECT_EQ(CreateCoder(), 1);
    EXPECT_EQ(CreateCoder(), 3);
    EXPECT_EQ(CreateCoder(), 5);
}

TEST_F(ExportsTest, DeletedHandleFailsUntilReused)
{
    ASSERT_EQ(CreateCoder(), 1);
    ASSERT_EQ(CreateCoder(), 2);
    EXPECT_EQ(DTMF_DeleteObject(1), 1);
    EXPECT_EQ(DTMF_DeleteObject(1), 0);
    ExpectAllFail(1, AllHandleExports());
    EXPECT_EQ(DTMF_GetOutputBufferSize(2), 21168);
    const int32_t codes[] = {16};
    EXPECT_EQ(DTMF_CreateCoder(1, codes, nullptr), 1);
    EXPECT_EQ(DTMF_GetOutputBufferSize(1), 2 * 2 * 1764);
}

// Handles that name nothing: each export answers its failure value.
TEST_F(ExportsTest, FailureValuesForHandlesThatNameNothing)
{
    ASSERT_EQ(CreateCoder(), 1);
    ASSERT_EQ(CreateCoder(), 2);
    for (int32_t handle : {0, -1, -2, 3, 16, 17, 1000, std::numeric_limits<int32_t>::max(),
                           std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(handle);
        ExpectAllFail(handle, AllHandleExports());
    }
    // Nothing was disturbed.
    EXPECT_EQ(Table().Count(), 2);
    EXPECT_EQ(DTMF_GetOutputBufferSize(1), 21168);
}

// A coder's handle given to a decoder export, and a decoder's to a coder
// export, get the failure value; the objects are untouched.
TEST_F(ExportsTest, HandleOfTheOtherKindFails)
{
    const int32_t coder = CreateCoder();
    ASSERT_EQ(coder, 1);
    ExpectAllFail(coder, DecoderExports());
    EXPECT_EQ(DTMF_GetOutputBufferSize(coder), 21168);
    EXPECT_NE(DTMF_GenerateSignal(coder), nullptr);

    // A decoder registered in the table as a creation would leave it.
    auto* decoder = dtmf::AllocateObject<dtmf::cDTMFdecoder>();
    ASSERT_NE(decoder, nullptr);
    const int32_t decoderHandle = Table().Register(dtmf::kKindDecoder, decoder);
    ASSERT_EQ(decoderHandle, 2);
    ExpectAllFail(decoderHandle, CoderExports());
    // Deletion serves both kinds.
    EXPECT_EQ(DTMF_DeleteObject(decoderHandle), 1);
    EXPECT_EQ(DTMF_DeleteObject(coder), 1);
    EXPECT_EQ(Table().Count(), 0);
}

// Slots the library never produces: a null object, an unknown kind.
TEST_F(ExportsTest, DefectiveSlots)
{
    const int32_t empty = Table().Register(dtmf::kKindCoder, nullptr);
    ASSERT_EQ(empty, 1);
    ExpectAllFail(empty, CoderExports());
    ExpectAllFail(empty, DecoderExports());
    EXPECT_EQ(DTMF_DeleteObject(empty), 1);
    EXPECT_EQ(Table().Count(), 0);

    static int stranger = 0;
    const int32_t odd = Table().Register(3, &stranger);
    ASSERT_EQ(odd, 1);
    ExpectAllFail(odd, CoderExports());
    ExpectAllFail(odd, DecoderExports());
    EXPECT_EQ(DTMF_DeleteObject(odd), 0);
    EXPECT_EQ(Table().Snapshot(odd).m_nHandle, odd);
    EXPECT_EQ(Table().Snapshot(odd).m_nKind, 3);
    EXPECT_EQ(Table().Snapshot(odd).m_pObject, &stranger);
    EXPECT_EQ(Table().Count(), 1);
    EXPECT_EQ(CreateCoder(), 2);
}

// A creation whose setup fails takes no handle; neither does one whose
// allocations fail.
TEST_F(ExportsTest, FailedCreationsConsumeNoHandle)
{
    ASSERT_EQ(CreateCoder(), 1);
    ASSERT_EQ(CreateCoder(), 2);
    ASSERT_EQ(DTMF_DeleteObject(1), 1);

    ::cDTMFparameters bad;
    DTMF_DefaultParameters(&bad);
    bad.m_nSampleRate = 22050;
    EXPECT_EQ(DTMF_CreateCoder(3, kCodes, &bad), 0);
    EXPECT_EQ(DTMF_CreateCoder(0, kCodes, nullptr), 0);
    EXPECT_EQ(DTMF_CreateCoder(-3, kCodes, nullptr), 0);
    EXPECT_EQ(DTMF_CreateCoder(32768, kCodes, nullptr), 0);
    EXPECT_EQ(DTMF_CreateCoder(3, nullptr, nullptr), 0);
    ::cDTMFparameters negative;
    DTMF_DefaultParameters(&negative);
    negative.m_nPauseDuration = -40;
    EXPECT_EQ(DTMF_CreateCoder(3, kCodes, &negative), 0);
    // Object, symbol list, output buffer: in that order.
    for (long n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        FailAllocationNumber(n);
        EXPECT_EQ(CreateCoder(), 0);
        EXPECT_EQ(AllocationCount(), n);
        Reset();
    }
    // No decoder can be created yet; whatever the reason, none is registered.
    EXPECT_EQ(DTMF_CreateDecoder(0, 0, nullptr), 0);
    EXPECT_EQ(Table().Count(), 1);
    EXPECT_EQ(CreateCoder(), 1);
    EXPECT_EQ(CreateCoder(), 3);
}

TEST_F(ExportsTest, CountUsesItsLowSixteenBits)
{
    std::vector<int32_t> codes(3, 4);
    EXPECT_EQ(DTMF_CreateCoder(65537, codes.data(), nullptr), 1);
    EXPECT_EQ(DTMF_GetOutputBufferSize(1), 7056);
    EXPECT_EQ(DTMF_CreateCoder(65536 + 3, codes.data(), nullptr), 2);
    EXPECT_EQ(DTMF_GetOutputBufferSize(2), 21168);
    EXPECT_EQ(DTMF_CreateCoder(65535, codes.data(), nullptr), 0);
}

TEST_F(ExportsTest, ZeroDurationsGiveAnEmptyOutput)
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nToneDuration = p.m_nPauseDuration = p.m_nSilenceDuration = 0;
    const int32_t h = DTMF_CreateCoder(3, kCodes, &p);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(DTMF_GetOutputBufferSize(h), 0);
    EXPECT_NE(DTMF_GenerateSignal(h), nullptr);
}

// A failed growth disables the table for good: that creation and all later
// ones fail, every lookup and deletion fails, the objects stay allocated
// (and are released at unload, which the leak checker sees).
TEST_F(ExportsTest, FailedGrowthDisablesTheTable)
{
    for (int32_t i = 1; i <= 16; ++i) ASSERT_EQ(CreateCoder(), i);
    FailAllocationNumber(4);  // object, symbols, output, then the new slots
    EXPECT_EQ(CreateCoder(), 0);
    EXPECT_EQ(AllocationCount(), 4);
    Reset();
    EXPECT_EQ(Table().IsUsable(), 0);
    EXPECT_EQ(Table().Capacity(), 16);
    EXPECT_EQ(Table().Count(), 16);
    EXPECT_EQ(CreateCoder(), 0);
    for (int32_t h = 1; h <= 16; ++h) ExpectAllFail(h, AllHandleExports());
    // The teardown skips a disabled table.
    dtmf::ModuleProcessDetach();
    EXPECT_EQ(DTMF_GetIDVersion(), 0);
    EXPECT_EQ(Table().Count(), 16);
}

class StaticConstructionTest : public dtmf_test::ModuleTest {
protected:
    // Unloads the fixture's module and loads one whose n-th allocation at
    // static construction fails.
    void Reload(long failing)
    {
        dtmf::ModuleProcessDetach();
        dtmf::ModuleStaticDestruct();
        FailAllocationNumber(failing);
        dtmf::ModuleStaticConstruct();
        Reset();
        dtmf::ModuleProcessAttach();
    }
};

TEST_F(StaticConstructionTest, MissingTableRecord)
{
    Reload(1);
    ASSERT_EQ(dtmf::Module().m_pObjectTable, nullptr);
    EXPECT_EQ(DTMF_GetIDVersion(), 0x03090400);  // loading still succeeds
    EXPECT_EQ(CreateCoder(), 0);
    EXPECT_EQ(AllocationCount(), 0);  // refused before allocating anything
    EXPECT_EQ(DTMF_CreateDecoder(4, 0, nullptr), 0);
    EXPECT_EQ(AllocationCount(), 0);
    for (int32_t h : {0, 1, -1}) ExpectAllFail(h, AllHandleExports());
}

TEST_F(StaticConstructionTest, MissingFirstSlots)
{
    Reload(2);
    ASSERT_NE(dtmf::Module().m_pObjectTable, nullptr);
    EXPECT_EQ(Table().IsUsable(), 0);
    EXPECT_EQ(Table().Capacity(), 0);
    EXPECT_EQ(DTMF_GetIDVersion(), 0x03090400);
    EXPECT_EQ(CreateCoder(), 0);
    EXPECT_EQ(CreateCoder(), 0);
    EXPECT_EQ(Table().Count(), 0);
    for (int32_t h : {0, 1, -1}) ExpectAllFail(h, AllHandleExports());
}

}  // namespace
