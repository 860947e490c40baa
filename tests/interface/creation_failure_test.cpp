// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// interface/*.cpp with common/allocation.h: each allocation of a creation failed in turn, via the exports.
// Allocation failures along the whole creation path, as a host meets them
// through the exports: every allocation that creating a coder or a decoder
// makes is failed in turn, as are the table's growth and the decoder's
// channel buffers when a large chunk arrives. Each failure must return the
// failure value, write exactly the expected trace lines, leak nothing (the
// sanitizer build watches), leave the table as it was and cost no handle.
#include "dtmf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/allocation.h"
#include "interface/module_state.h"
#include "support/decoder_init_failures.h"
#include "support/module_fixture.h"
#include "support/test_signal.h"
#include "support/trace_capture.h"

namespace {

using dtmf::allocation_testing::AllocationCount;
using dtmf::allocation_testing::FailAllocationNumber;
using dtmf::allocation_testing::Reset;
using Lines = std::vector<std::string>;

const int32_t kCodes[] = {1, 16, 9};
const char kInitError[] = "cDTMFdecoder::Init Error";
const char kTelephoneInitError[] = "cTelephoneDecoder::Init Error";

dtmf::cObjectTable& Table() { return *dtmf::Module().m_pObjectTable; }

int32_t CreateCoder() { return DTMF_CreateCoder(3, kCodes, nullptr); }
int32_t CreateDecoder() { return DTMF_CreateDecoder(4, 0, nullptr); }

// What a table holds, slot by slot, to tell that a failure left it alone.
struct TableImage {
    int usable, capacity, count;
    std::vector<dtmf::cObjectSlot> slots;
    bool operator==(const TableImage& o) const
    {
        if (usable != o.usable || capacity != o.capacity || count != o.count || slots.size() != o.slots.size())
            return false;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].m_nHandle != o.slots[i].m_nHandle || slots[i].m_nKind != o.slots[i].m_nKind ||
                slots[i].m_pObject != o.slots[i].m_pObject)
                return false;
        return true;
    }
};

TableImage Image()
{
    TableImage image{Table().IsUsable(), Table().Capacity(), Table().Count(), {}};
    for (int32_t h = 1; h <= image.capacity; ++h) {
        image.slots.push_back(Table().Snapshot(h));
    }
    return image;
}

// Allocations a successful creation makes, counted.
long AllocationsOf(int32_t (*create)())
{
    Reset();
    const int32_t handle = create();
    const long n = AllocationCount();
    EXPECT_NE(handle, 0);
    EXPECT_EQ(DTMF_DeleteObject(handle), 1);
    return n;
}

class CreationFailureTest : public dtmf_test::ModuleTest {
protected:
    // Handles 1 and 3 taken, a decoder and a coder; 2 is the lowest free.
    void SetUp() override
    {
        ModuleTest::SetUp();
        ASSERT_EQ(CreateDecoder(), 1);
        ASSERT_EQ(CreateCoder(), 2);
        ASSERT_EQ(CreateCoder(), 3);
        ASSERT_EQ(DTMF_DeleteObject(2), 1);
    }
};

// The coder: its object, symbol list and output buffer. The coder reports
// nothing through the trace.
TEST_F(CreationFailureTest, CoderFailsAtEachOfItsAllocations)
{
    const long allocations = AllocationsOf(CreateCoder);
    ASSERT_EQ(allocations, 3);
    for (long n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        const TableImage before = Image();
        dtmf_test::TraceCapture trace;
        FailAllocationNumber(n);
        EXPECT_EQ(CreateCoder(), 0);
        EXPECT_EQ(AllocationCount(), n);  // nothing is attempted after the failure
        Reset();
        EXPECT_EQ(trace.Lines(), Lines{});
        EXPECT_TRUE(Image() == before);
        EXPECT_EQ(CreateCoder(), 2);
        ASSERT_EQ(DTMF_DeleteObject(2), 1);
    }
}

// The decoder: its object, then every allocation of Init in order, each
// reported by Init with its own detail line.
TEST_F(CreationFailureTest, DecoderFailsAtEachOfItsAllocations)
{
    // The object itself writes nothing; then each allocation of Init.
    Lines details = {""};
    const Lines& init = dtmf_test::DecoderInitAllocationDetails();
    details.insert(details.end(), init.begin(), init.end());
    const long allocations = AllocationsOf(CreateDecoder);
    ASSERT_EQ(allocations, static_cast<long>(details.size()));
    for (long n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        const std::string& detail = details[static_cast<std::size_t>(n - 1)];
        const TableImage before = Image();
        dtmf_test::TraceCapture trace;
        FailAllocationNumber(n);
        EXPECT_EQ(CreateDecoder(), 0);
        EXPECT_EQ(AllocationCount(), n);
        Reset();
        EXPECT_EQ(trace.Lines(), detail.empty() ? Lines{} : (Lines{kInitError, detail}));
        EXPECT_TRUE(Image() == before);
        EXPECT_EQ(CreateDecoder(), 2);
        EXPECT_EQ(DTMF_GetReceiveBufferSizeInSymbols(2), 4);
        ASSERT_EQ(DTMF_DeleteObject(2), 1);
    }
    // The decoder registered before is untouched by all of it.
    EXPECT_EQ(DTMF_GetReceiveBufferSizeInSymbols(1), 4);
    EXPECT_EQ(DTMF_GetNumberOfSymbolsInReceiveBuffer(1), 0);
}

// The telephone receiver's decoder, mono or not: its object, the receiver,
// the receiver's two tables of window ramps, its block buffer and the
// receive buffer. The ramp tables are allocated together, so failing the
// first still tries the second; each failure writes its own detail line.
TEST_F(CreationFailureTest, TelephoneDecoderFailsAtEachOfItsAllocations)
{
    const Lines one = {"", " !m_pTelephone", " !m_pTelephone->Init", " !m_pTelephone->Init", " !m_pTelephone->Init"};
    Lines two = one;
    two.insert(two.end(), one.begin() + 1, one.end());
    struct sCase {
        int32_t options;
        Lines details;
    };
    const sCase cases[] = {{DTMF_OPTION_TELEPHONE, one},
                           {DTMF_OPTION_TELEPHONE | DTMF_OPTION_MONO | DTMF_OPTION_DITHER, one},
                           {DTMF_OPTION_TELEPHONE | DTMF_OPTION_PER_CHANNEL, two}};
    for (sCase c : cases) {
        c.details.push_back(" m_ReceiveBuf = NULL");
        const Lines& details = c.details;
        const int32_t options = c.options;
        SCOPED_TRACE(options);
        const auto create = [options] { return DTMF_CreateDecoder(6, options, nullptr); };
        Reset();
        ASSERT_EQ(create(), 2);
        ASSERT_EQ(AllocationCount(), static_cast<long>(details.size()));
        ASSERT_EQ(DTMF_DeleteObject(2), 1);
        for (long n = 1; n <= static_cast<long>(details.size()); ++n) {
            SCOPED_TRACE(n);
            const std::string& detail = details[static_cast<std::size_t>(n - 1)];
            const TableImage before = Image();
            dtmf_test::TraceCapture trace;
            FailAllocationNumber(n);
            EXPECT_EQ(create(), 0);
            Reset();
            EXPECT_EQ(trace.Lines(), detail.empty() ? Lines{} : (Lines{kTelephoneInitError, detail}));
            EXPECT_TRUE(Image() == before);
            EXPECT_EQ(create(), 2);
            EXPECT_EQ(DTMF_GetReceiveBufferSizeInSymbols(2), 6);
            ASSERT_EQ(DTMF_DeleteObject(2), 1);
        }
    }
    EXPECT_EQ(DTMF_GetReceiveBufferSizeInSymbols(1), 4);
}

// A decoder whose Init succeeded but whose registration needs a growth that
// fails: the decoder is destroyed, nothing is written, and the table is out
// of service for good, for decoders and coders alike.
TEST_F(CreationFailureTest, FailedGrowthForADecoderDisablesTheTable)
{
    const long decoderAllocations = AllocationsOf(CreateDecoder);
    for (int32_t h : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        ASSERT_EQ(h % 2 ? CreateCoder() : CreateDecoder(), h);
    const TableImage before = Image();
    ASSERT_EQ(before.count, before.capacity);
    dtmf_test::TraceCapture trace;
    FailAllocationNumber(decoderAllocations + 1);
    EXPECT_EQ(CreateDecoder(), 0);
    EXPECT_EQ(AllocationCount(), decoderAllocations + 1);
    Reset();
    EXPECT_EQ(trace.Lines(), Lines{});
    EXPECT_EQ(Table().IsUsable(), 0);
    EXPECT_EQ(Table().Capacity(), before.capacity);
    EXPECT_EQ(Table().Count(), before.count);

    EXPECT_EQ(CreateDecoder(), 0);
    EXPECT_EQ(CreateCoder(), 0);
    static const int16_t silence[2 * 144] = {};
    for (int32_t h : {1, 2, 16}) {
        EXPECT_EQ(DTMF_Decoder(h, silence, 144), -1) << h;
        EXPECT_EQ(DTMF_GetReceiveBufferSizeInSymbols(h), 0) << h;
        EXPECT_EQ(DTMF_DeleteObject(h), 0) << h;
    }
    EXPECT_EQ(DTMF_GetOutputBufferSize(3), -1);
    EXPECT_EQ(Table().Count(), 16);
    // The objects stay registered; unloading releases them (the leak checker
    // of the sanitizer build sees whether it does).
}

// The channel buffers of DTMF_Decoder grow for a chunk of more than 128
// frames. When either of the two allocations fails the call answers -1,
// writes its two lines and drops the chunk: decoding goes on as if the
// chunk had never been sent, and the next large chunk grows the buffers.
TEST_F(CreationFailureTest, ChannelBuffersThatCannotGrowDropTheChunk)
{
    dtmf_test::ToneShape shape;
    shape.pauseMs = 70.0;
    const auto pairs = [&](const std::string& symbols) {
        const std::vector<double> ch0 = dtmf_test::SynthesizeDtmf(symbols, 44100, shape);
        return dtmf_test::Interleave16(ch0, std::vector<double>(ch0.size(), 0.0));
    };
    const std::vector<int16_t> before = pairs("12");
    const std::vector<int16_t> lost = pairs("3333333333333333333333333333333333333333");  // > 18432 pairs
    const std::vector<int16_t> after = pairs("45");
    ASSERT_GT(lost.size() / 2, 18432u);

    for (long failing : {1, 2}) {
        SCOPED_TRACE(failing);
        const int32_t h = CreateDecoder();
        ASSERT_EQ(h, 2);
        ASSERT_GE(DTMF_Decoder(h, before.data(), static_cast<int32_t>(before.size() / 2)), 0);
        dtmf_test::TraceCapture trace;
        FailAllocationNumber(failing);
        EXPECT_EQ(DTMF_Decoder(h, lost.data(), static_cast<int32_t>(lost.size() / 2)), -1);
        EXPECT_EQ(AllocationCount(), failing);
        Reset();
        EXPECT_EQ(trace.Lines(), (Lines{"cDTMFdecoder::Processing Error", " !AllocateInputFramesForProcessing()"}));
        EXPECT_GE(DTMF_Decoder(h, after.data(), static_cast<int32_t>(after.size() / 2)), 0);
        EXPECT_EQ(dtmf_test::ReceiveBufferContents(h), "1245");
        // Memory is back: the same large chunk now grows the buffers and is
        // decoded.
        int32_t remaining = 0;
        while (DTMF_PopSymbolFromReceiveBuffer(h, &remaining) >= 0) {
        }
        EXPECT_EQ(DTMF_Decoder(h, lost.data(), static_cast<int32_t>(lost.size() / 2)), 4);
        EXPECT_EQ(dtmf_test::ReceiveBufferContents(h), "3333");
        ASSERT_EQ(DTMF_DeleteObject(h), 1);
    }
}

}  // namespace
