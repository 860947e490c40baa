// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The twelve exports driven by a script of calls with arbitrary handles,
// counts, indexes and parameter records, on a freshly loaded module per
// input. After every call the result and the object table are checked
// against a model of the table: which handles name which kind of object,
// the lowest free slot, the capacity and whether the table is in service.
//
// Creations may have one of their allocations made to fail; the model then
// knows from the allocation count whether the creation had to fail and
// whether the failing allocation was the table's growth.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/allocation.h"
#include "dtmf.h"
#include "fuzz_input.h"
#include "interface/module_state.h"

namespace {

using dtmf_fuzz::Check;
namespace alloc = dtmf::allocation_testing;

// Runs random sequences of library calls beside a small model that predicts their results.
// LLVMFuzzerInitialize first measures how many allocations a creation makes, because CheckCreation
// needs those counts to tell which allocation failed. LLVMFuzzerTestOneInput then loads the
// module, draws one call after another from the input, and compares the library's object table
// with the Model after each. The creating, deleting and reattaching steps update the Model; the
// decoding and reading steps look up a handle in it to know whether the call must succeed. The
// allocation counter is shared by these steps, so it is read before it is reset.
constexpr int kMaxCalls = 300;
constexpr int32_t kMaxReceiveCapacity = 512;
// Also the length of the array in CreateCoder, so a drawn number of codes cannot run past it.
constexpr int32_t kMaxCodes = 24;

// Allocations that a successful creation makes when the table need not
// grow, measured once at start-up: a coder, a decoder with the default
// receiver (mono or not), one with the telephone receiver.
long g_coderAllocations = 0;
// Counts for creations without a table growth. CheckCreation demands them exactly, so they must
// hold for any number of codes, receive capacity or valid record, not just for the arguments used
// in the measurement.
long g_decoderAllocations = 0;
long g_telephoneAllocations = 0;
long g_perChannelAllocations = 0;

// What the model remembers of one table entry. Width, rate and mono shape the samples that Decode
// builds; outputSize and signal stay at -1 and null until the first answer, which later answers
// must repeat. Assigning a fresh Slot frees the entry and forgets those answers, so a new object
// under a reused handle is not held to the old one's.
struct Slot {
    int32_t kind = 0;  // 0 free, 1 coder, 2 decoder
    int32_t receiveCapacity = 0;
    int width = 2;
    int rate = 44100;
    bool mono = false;             // decoder frames are single words
    int32_t outputSize = -1;       // first answer of DTMF_GetOutputBufferSize
    const void* signal = nullptr;  // first answer of DTMF_GenerateSignal
};

// The expected state of the table. Handle h stands for slots[h - 1], so 0 is never a valid handle.
// The table starts with 16 entries and grows by 16 when a creation finds it full. Once usable is
// false nothing here sets it back, and Named then answers null for every handle, so calls on
// objects that are still counted are expected to fail.
struct Model {
    bool usable = true;
    std::vector<Slot> slots = std::vector<Slot>(16);

    int Count() const
    {
        int n = 0;
        for (const Slot& s : slots) n += s.kind != 0;
        return n;
    }
    // Returns -1 when the table is full. CheckCreation handles that case itself by taking the
    // first entry of the growth.
    int LowestFree() const
    {
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].kind == 0) return static_cast<int>(i);
        return -1;
    }
    // The slot that handle names, or null (also for a disabled table).
    Slot* Named(int32_t handle)
    {
        // The range is checked before the subtraction, so a handle such as INT32_MIN is turned
        // away without overflow. The pointer returned goes into the vector and is good only until
        // a creation resizes it.
        if (!usable || handle < 1 || handle > static_cast<int32_t>(slots.size())) return nullptr;
        Slot& s = slots[static_cast<std::size_t>(handle - 1)];
        return s.kind != 0 ? &s : nullptr;
    }
    Slot* Coder(int32_t handle)
    {
        Slot* s = Named(handle);
        return s != nullptr && s->kind == dtmf::kKindCoder ? s : nullptr;
    }
    Slot* Decoder(int32_t handle)
    {
        Slot* s = Named(handle);
        return s != nullptr && s->kind == dtmf::kKindDecoder ? s : nullptr;
    }
};

// The table as the library holds it agrees with the model.
void CheckTable(const Model& model)
{
    const dtmf::cObjectTable* table = dtmf::Module().m_pObjectTable;
    Check(table != nullptr, "table exists");
    Check(table->IsUsable() == (model.usable ? 1 : 0), "table usable", table->IsUsable(), model.usable);
    Check(table->Capacity() == static_cast<int>(model.slots.size()), "capacity", table->Capacity(),
          static_cast<long long>(model.slots.size()));
    // Capacity and count are compared even when the table is out of service: the model keeps its
    // entries then, so both numbers must stay as they were. Single entries are compared only while
    // the table is usable.
    Check(table->Count() == model.Count(), "count", table->Count(), model.Count());
    if (!model.usable) return;
    for (std::size_t i = 0; i < model.slots.size(); ++i) {
        const int32_t handle = static_cast<int32_t>(i + 1);
        const dtmf::cObjectSlot slot = table->Snapshot(handle);
        if (model.slots[i].kind == 0) {
            Check(slot.m_nHandle == 0, "free slot holds a handle", handle);
        } else {
            Check(slot.m_nHandle == handle, "slot handle", handle);
            Check(slot.m_nKind == model.slots[i].kind, "slot kind", slot.m_nKind, model.slots[i].kind);
            Check(slot.m_pObject != nullptr, "slot object", handle);
        }
    }
}

// Independent of the library's validation: what a valid record is.
bool RecordValid(const ::cDTMFparameters* r)
{
    if (r == nullptr) return true;
    return (r->m_nSampleRate == 44100 || r->m_nSampleRate == 48000) &&
           (r->m_nBytePerINSample == 2 || r->m_nBytePerINSample == 4) &&
           (r->m_nBytePerOUTSample == 2 || r->m_nBytePerOUTSample == 4) && 20 <= r->m_nMinToneDuration &&
           r->m_nMinToneDuration <= r->m_nMaxToneDuration && r->m_nMaxToneDuration <= 5000 &&
           0 <= r->m_nMinPauseDuration && r->m_nMinPauseDuration <= r->m_nMaxPauseDuration &&
           r->m_nMaxPauseDuration <= 5000;
}

int32_t ConsumeHandle(FuzzedDataProvider& in, const Model& model)
{
    const int32_t capacity = static_cast<int32_t>(model.slots.size());
    switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: return in.ConsumeIntegral<int32_t>();
    case 1: return 0;
    case 2: return -in.ConsumeIntegralInRange<int32_t>(1, 3);
    // Seven draws in ten land here, mostly on handles inside the table. The range reaches two past
    // its end: with a capacity of 16, handles 17 and 18 must be refused.
    default: return in.ConsumeIntegralInRange<int32_t>(1, capacity + 2);
    }
}

// Arms an allocation failure for the next call, or not; returns the number.
long MaybeArmFailure(FuzzedDataProvider& in, long allocations)
{
    if (in.ConsumeIntegralInRange<int>(0, 7) != 0) return 0;
    // With A allocations in a creation, 1 to A hit the object itself, A + 1 hits the growth of a
    // full table, and A + 2 is never reached, so an armed failure that does not strike is tried as
    // well.
    const long n = in.ConsumeIntegralInRange<long>(1, allocations + 2);
    alloc::FailAllocationNumber(n);
    return n;
}

// The outcome of a creation against the model. setupOk: the arguments are
// such that the object's own setup succeeds.
void CheckCreation(Model& model, int32_t result, bool setupOk, long armed, long allocations, Slot made)
{
    // Must be read before Reset, which clears the count that the checks below depend on.
    const long seen = alloc::AllocationCount();
    alloc::Reset();
    const bool needsGrowth = model.usable && model.Count() == static_cast<int>(model.slots.size());
    // An armed failure counts only if the call got that far. A creation refused early for its
    // arguments may stop before the armed allocation.
    const bool hit = armed != 0 && armed <= seen;
    const bool succeeds = model.usable && setupOk && !hit;
    if (!succeeds) {
        Check(result == 0, "failed creation returns 0", result, 0);
        // The growth is the allocation after the object's own. With a full table of 16 and A own
        // allocations, a failure at A + 1 puts the table out of service for good, while one at A
        // or earlier fails the creation and leaves the table usable.
        if (hit && setupOk && model.usable && needsGrowth && armed == allocations + 1) model.usable = false;
        return;
    }
    // In a full table of 16 the new object takes index 16, handle 17, and the capacity becomes 32.
    // The resize has to come before the entry is written.
    const int lowest = needsGrowth ? static_cast<int>(model.slots.size()) : model.LowestFree();
    Check(result == lowest + 1, "creation takes the lowest free handle", result, lowest + 1);
    Check(seen == allocations + (needsGrowth ? 1 : 0), "allocations of a creation", seen, allocations);
    if (needsGrowth) model.slots.resize(model.slots.size() + 16);
    model.slots[static_cast<std::size_t>(lowest)] = made;
}

void CreateCoder(FuzzedDataProvider& in, Model& model)
{
    int32_t codes[kMaxCodes];
    const int n = in.ConsumeIntegralInRange<int>(0, kMaxCodes);
    for (int i = 0; i < n; ++i) {
        // Half the codes are drawn around the edges of 0 to 15, the rest from the full range. The
        // values play no part in setupOk: a code outside the symbols must not make the creation
        // fail.
        codes[i] = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1, 16) : in.ConsumeIntegral<int32_t>();
    }
    int32_t count = n;
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: count = -in.ConsumeIntegralInRange<int32_t>(0, 3); break;
    case 1: count = 32768 + in.ConsumeIntegralInRange<int32_t>(0, 32767); break;   // negative in 16 bits
    // The largest product is 65536 * 30000 = 1966080000, which with n added still fits in 32 bits.
    case 2: count = 65536 * in.ConsumeIntegralInRange<int32_t>(1, 30000) + n; break;  // low bits count
    default: break;
    }
    const bool nullCodes = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    ::cDTMFparameters record;
    const ::cDTMFparameters* p = dtmf_fuzz::ConsumeRecord(in, &record, dtmf_fuzz::Durations::kShort);
    // The library is expected to use the low 16 bits of the count as a signed number. 65536 * 2 +
    // 5 = 131077 becomes 5 and reads five codes; 40000 becomes -25536 and must be refused. In the
    // large-count cases the result is thus n or negative, never more codes than the array holds.
    const int16_t effective = static_cast<int16_t>(static_cast<uint32_t>(count) & 0xffffu);
    const bool durationsOk = p == nullptr || (p->m_nToneDuration >= 0 && p->m_nPauseDuration >= 0 &&
                                              p->m_nSilenceDuration >= 0);
    const bool setupOk = effective >= 1 && !nullCodes && RecordValid(p) && durationsOk;
    const long armed = MaybeArmFailure(in, g_coderAllocations);
    const int32_t result = DTMF_CreateCoder(count, nullCodes ? nullptr : codes, p);
    Slot made;
    made.kind = dtmf::kKindCoder;
    CheckCreation(model, result, setupOk, armed, g_coderAllocations, made);
}

void CreateDecoder(FuzzedDataProvider& in, Model& model)
{
    int32_t capacity;
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: capacity = -in.ConsumeIntegralInRange<int32_t>(0, 2); break;
    case 1: capacity = in.ConsumeIntegralInRange<int32_t>(1, kMaxReceiveCapacity); break;
    // Small queues are drawn most often, so that a few symbols fill them and the full state is
    // reached.
    default: capacity = in.ConsumeIntegralInRange<int32_t>(1, 4); break;
    }
    // Bit 4 selects the telephone receiver (with a record from its own
    // settings), bit 8 mono input, bit 16 one receiver per channel (the
    // telephone receiver's, of two channels); any other bits are ignored.
    const int32_t known = DTMF_OPTION_DITHER | DTMF_OPTION_MONO | DTMF_OPTION_PER_CHANNEL;
    int32_t options = 0;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: break;
    case 1: options = in.ConsumeIntegral<int32_t>(); break;
    case 2: options = DTMF_OPTION_TELEPHONE | (in.ConsumeIntegral<uint8_t>() & known); break;
    default: options = in.ConsumeIntegral<uint8_t>() & known; break;
    }
    // The options are settled before the record is drawn, because the telephone bit decides which
    // kind of record is drawn and which rule judges it.
    const bool telephone = (options & DTMF_OPTION_TELEPHONE) != 0;
    ::cDTMFparameters record;
    const ::cDTMFparameters* p = telephone ? dtmf_fuzz::ConsumeTelephoneRecord(in, &record)
                                           : dtmf_fuzz::ConsumeRecord(in, &record, dtmf_fuzz::Durations::kAny);
    const bool perChannel = (options & DTMF_OPTION_PER_CHANNEL) != 0;
    const bool mono = (options & DTMF_OPTION_MONO) != 0;
    const bool setupOk = capacity >= 1 && (telephone ? dtmf_fuzz::TelephoneRecordValid(p) && !(perChannel && mono)
                                                     : RecordValid(p) && !perChannel);
    // The 0 belongs to one receiver per channel without the telephone receiver. That creation must
    // fail, so its count is never compared and serves only as the range for arming a failure.
    const long allocations = telephone ? (perChannel ? g_perChannelAllocations : g_telephoneAllocations)
                                       : (perChannel ? 0 : g_decoderAllocations);
    const long armed = MaybeArmFailure(in, allocations);
    const int32_t result = DTMF_CreateDecoder(capacity, options, p);
    Slot made;
    made.kind = dtmf::kKindDecoder;
    made.receiveCapacity = capacity;
    made.width = p != nullptr ? p->m_nBytePerINSample : 2;
    // Without a record the rate follows the receiver: 8000 for the telephone one, otherwise 44100.
    // Decode needs it to turn milliseconds into pairs.
    made.rate = p != nullptr ? p->m_nSampleRate : (telephone ? 8000 : 44100);
    made.mono = mono;
    CheckCreation(model, result, setupOk, armed, allocations, made);
}

// The receive buffer of a decoder reads as a queue: symbols 0..15 at the
// front, -1 behind them.
void CheckReceiveBuffer(int32_t handle, const Slot& s)
{
    const int32_t count = DTMF_GetNumberOfSymbolsInReceiveBuffer(handle);
    Check(count >= 0 && count <= s.receiveCapacity, "symbols waiting", count, s.receiveCapacity);
    Check(DTMF_IsReceiveBufferFull(handle) == (count == s.receiveCapacity ? 1 : 0), "full flag", count);
    Check(DTMF_GetReceiveBufferSizeInSymbols(handle) == s.receiveCapacity, "receive capacity");
    // Looks at no more than 64 entries, which bounds the calls made for a capacity of up to 512.
    // The reads take nothing out of the queue.
    const int32_t last = s.receiveCapacity < 64 ? s.receiveCapacity : 64;
    for (int32_t i = 0; i < last; ++i) {
        const int32_t symbol = DTMF_GetSymbolInReceiveBuffer(handle, i);
        if (i < count)
            Check(symbol >= 0 && symbol <= 15, "stored symbol", symbol);
        else
            Check(symbol == -1, "empty entry", symbol, -1);
    }
}

void Decode(FuzzedDataProvider& in, Model& model, int32_t handle)
{
    Slot* decoder = model.Decoder(handle);
    const int width = decoder != nullptr ? decoder->width : 2;
    const int rate = decoder != nullptr ? decoder->rate : 44100;
    dtmf_fuzz::PcmWriter pcm(width, rate, decoder != nullptr && decoder->mono);
    int32_t pairs;
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: {
        // A symbol as a tone of 35..60 ms and a pause of 60 ms.
        const int symbol = in.ConsumeIntegralInRange<int>(0, 15);
        pcm.Tone(dtmf_fuzz::kToneOf[symbol][0], dtmf_fuzz::kToneOf[symbol][1], 0.25, 1.0,
                 pcm.PairsFor(in.ConsumeIntegralInRange<int>(35, 60)), 0.0);
        pcm.Silence(pcm.PairsFor(60));
        pairs = pcm.Pairs();
        break;
    }
    case 1: pairs = -in.ConsumeIntegralInRange<int32_t>(0, 2); break;
    case 2: pairs = in.ConsumeIntegralInRange<int32_t>(18000, 20000); break;  // grows the channel buffers
    default:
        pcm.Raw(in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 2400)));
        pairs = pcm.Pairs();
        break;
    }
    std::vector<uint8_t> samples = pcm.Bytes();
    // Makes the buffer exactly as long as the pairs announced, so a read past them leaves the
    // allocation. The 18000 to 20000 pairs of case 2 are zeros added here; a count of 0 or less
    // leaves the buffer empty.
    if (pairs > 0) samples.resize(static_cast<std::size_t>(pairs) * pcm.FrameBytes(), 0);
    const bool nullSamples = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const long armed = decoder != nullptr && pairs >= 18000 ? MaybeArmFailure(in, 2) : 0;
    const int32_t before = DTMF_GetNumberOfSymbolsInReceiveBuffer(handle);
    const int32_t result = DTMF_Decoder(handle, nullSamples || samples.empty() ? nullptr : samples.data(), pairs);
    // The model does not track how large the channel buffers already are. A second long block may
    // need no allocation, so the count after the call decides whether the armed failure struck.
    const bool hit = armed != 0 && armed <= alloc::AllocationCount();
    alloc::Reset();
    if (decoder == nullptr || nullSamples || pairs < 1 || hit) {
        Check(result == -1, "DTMF_Decoder failure value", result, -1);
        if (decoder != nullptr)
            Check(DTMF_GetNumberOfSymbolsInReceiveBuffer(handle) == before, "failed call changes the count");
        return;
    }
    // Decoding can only add symbols. A full queue stays at its capacity, and the call still
    // returns the count rather than -1.
    Check(result >= before && result <= decoder->receiveCapacity, "DTMF_Decoder result", result, before);
    Check(result == DTMF_GetNumberOfSymbolsInReceiveBuffer(handle), "result is the count", result);
    CheckReceiveBuffer(handle, *decoder);
}

void CallReceiveExports(FuzzedDataProvider& in, Model& model, int32_t handle)
{
    Slot* decoder = model.Decoder(handle);
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: {
        const int32_t full = DTMF_IsReceiveBufferFull(handle);
        if (decoder == nullptr) Check(full == 0, "IsReceiveBufferFull failure value", full, 0);
        else Check(full == 0 || full == 1, "full flag is 0 or 1", full);
        break;
    }
    case 1: {
        const int32_t size = DTMF_GetReceiveBufferSizeInSymbols(handle);
        Check(size == (decoder != nullptr ? decoder->receiveCapacity : 0), "receive capacity", size);
        break;
    }
    case 2: {
        const int32_t count = DTMF_GetNumberOfSymbolsInReceiveBuffer(handle);
        if (decoder == nullptr) Check(count == -1, "GetNumberOfSymbols failure value", count, -1);
        else CheckReceiveBuffer(handle, *decoder);
        break;
    }
    case 3: {
        int32_t index;
        // For an invalid handle any index must fail; 4 merely gives the draws below a range. For a
        // decoder they favour the edges: capacity - 1 is the last entry, capacity and -1 lie just
        // outside.
        const int32_t capacity = decoder != nullptr ? decoder->receiveCapacity : 4;
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: index = in.ConsumeIntegral<int32_t>(); break;
        case 1: index = capacity; break;
        case 2: index = capacity - 1; break;
        case 3: index = -1; break;
        default: index = in.ConsumeIntegralInRange<int32_t>(0, capacity); break;
        }
        const int32_t symbol = DTMF_GetSymbolInReceiveBuffer(handle, index);
        if (decoder == nullptr || index < 0 || index >= decoder->receiveCapacity) {
            Check(symbol == -1, "GetSymbolInReceiveBuffer failure value", symbol, -1);
        } else {
            const int32_t count = DTMF_GetNumberOfSymbolsInReceiveBuffer(handle);
            // An index inside the capacity but behind the last waiting symbol reads -1, the same
            // answer as an index out of range.
            Check(index < count ? (symbol >= 0 && symbol <= 15) : symbol == -1, "entry", symbol, index);
        }
        break;
    }
    default: {
        const bool withCount = in.ConsumeBool();
        // A marker far above any receive capacity. If it is still there after a failed pop, the
        // library did not write the count.
        int32_t remaining = 0x5a5a5a5a;
        // Taken before the pop, since the result depends on it: with 3 symbols waiting, the call
        // must report 2 left and the count read afterwards must be 2. An empty queue gives -1, as
        // an invalid handle does.
        const int32_t before = decoder != nullptr ? DTMF_GetNumberOfSymbolsInReceiveBuffer(handle) : 0;
        const int32_t symbol = DTMF_PopSymbolFromReceiveBuffer(handle, withCount ? &remaining : nullptr);
        if (decoder == nullptr || before == 0) {
            Check(symbol == -1, "PopSymbol failure value", symbol, -1);
            Check(remaining == 0x5a5a5a5a, "count written on failure", remaining);
        } else {
            Check(symbol >= 0 && symbol <= 15, "popped symbol", symbol);
            if (withCount) Check(remaining == before - 1, "symbols left", remaining, before - 1);
            Check(DTMF_GetNumberOfSymbolsInReceiveBuffer(handle) == before - 1, "count after pop");
        }
        if (decoder != nullptr) CheckReceiveBuffer(handle, *decoder);
        break;
    }
    }
}

void CallCoderExports(FuzzedDataProvider& in, Model& model, int32_t handle)
{
    Slot* coder = model.Coder(handle);
    if (in.ConsumeBool()) {
        const int32_t size = DTMF_GetOutputBufferSize(handle);
        if (coder == nullptr) {
            Check(size == -1, "GetOutputBufferSize failure value", size, -1);
        } else {
            Check(size >= 0, "output size", size);
            // The size may be asked before or after the signal is generated, and the answer must
            // be the same each time for the life of the object.
            if (coder->outputSize >= 0) Check(size == coder->outputSize, "output size changed", size);
            coder->outputSize = size;
        }
        return;
    }
    const void* signal = DTMF_GenerateSignal(handle);
    if (coder == nullptr) {
        Check(signal == nullptr, "GenerateSignal failure value");
        return;
    }
    Check(signal != nullptr, "GenerateSignal of a coder");
    if (coder->signal != nullptr) Check(signal == coder->signal, "GenerateSignal returns the same buffer");
    coder->signal = signal;
    const int32_t size = DTMF_GetOutputBufferSize(handle);
    // A size of 0 has no last byte: size - 1 would index before the buffer. The reads are volatile
    // so that the compiler keeps them although the values go unused.
    if (size > 0) {
        // Both ends are readable (the address sanitizer checks).
        volatile uint8_t first = static_cast<const uint8_t*>(signal)[0];
        volatile uint8_t last = static_cast<const uint8_t*>(signal)[size - 1];
        (void)first;
        (void)last;
    }
}

void Delete(Model& model, int32_t handle)
{
    Slot* s = model.Named(handle);
    const int32_t result = DTMF_DeleteObject(handle);
    Check(result == (s != nullptr ? 1 : 0), "DTMF_DeleteObject", result, s != nullptr);
    // Clearing the entry makes a second deletion of the same handle expect 0, and frees it for the
    // next creation.
    if (s != nullptr) *s = Slot();
}

// Last process detach and a new attach: the objects left are deleted in a
// usable table, and the module starts again with the same table.
void Reattach(Model& model)
{
    // While the module is detached the version must read 0. Growth survives the cycle: a table of
    // 32 entries keeps them, now free. A table out of service stays so and keeps its count, which
    // is why its entries are not cleared.
    dtmf::ModuleProcessDetach();
    Check(DTMF_GetIDVersion() == 0, "version after teardown", DTMF_GetIDVersion(), 0);
    dtmf::ModuleProcessAttach();
    Check(DTMF_GetIDVersion() == DTMF_VERSION_ID, "version after attach", DTMF_GetIDVersion(), DTMF_VERSION_ID);
    if (model.usable)
        for (Slot& s : model.slots) s = Slot();
}

// options: those of a decoder, or -1 for a coder.
long MeasureCreation(int32_t options)
{
    // Runs a whole module life for one creation, so the table is empty, the handle is 1 and no
    // growth is counted. Reset follows the attach to leave out what the module allocates for
    // itself, and the count is taken before the detach.
    dtmf::ModuleStaticConstruct();
    dtmf::ModuleProcessAttach();
    alloc::Reset();
    const int32_t codes[] = {1};
    const int32_t handle = options >= 0 ? DTMF_CreateDecoder(4, options, nullptr) : DTMF_CreateCoder(1, codes, nullptr);
    const long n = alloc::AllocationCount();
    Check(handle == 1, "calibration creation", handle, 1);
    dtmf::ModuleProcessDetach();
    dtmf::ModuleStaticDestruct();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The counts must be in place before the first input, since MaybeArmFailure draws its range
    // from them and CheckCreation compares against them.
    g_coderAllocations = MeasureCreation(-1);
    g_decoderAllocations = MeasureCreation(0);
    g_telephoneAllocations = MeasureCreation(DTMF_OPTION_TELEPHONE);
    g_perChannelAllocations = MeasureCreation(DTMF_OPTION_TELEPHONE | DTMF_OPTION_PER_CHANNEL);
    // The model takes mono input and dither to cost nothing more.
    Check(MeasureCreation(DTMF_OPTION_MONO | DTMF_OPTION_DITHER) == g_decoderAllocations, "mono decoder allocations");
    Check(MeasureCreation(DTMF_OPTION_TELEPHONE | DTMF_OPTION_MONO | DTMF_OPTION_DITHER) == g_telephoneAllocations,
          "mono telephone allocations");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    alloc::Reset();
    dtmf::ModuleStaticConstruct();
    dtmf::ModuleProcessAttach();
    // Drops the allocations of loading from the count, so that the first creation is measured by
    // its own alone.
    alloc::Reset();
    Model model;
    CheckTable(model);
    // Ends when the input is used up or after kMaxCalls steps. Creations get 5 draws in 16 and
    // deletions 2, so objects can pile up until the table has to grow.
    for (int call = 0; call < kMaxCalls && in.remaining_bytes() > 0; ++call) {
        switch (in.ConsumeIntegralInRange<int>(0, 15)) {
        case 0:
        case 1:
        case 2: CreateCoder(in, model); break;
        case 3:
        case 4: CreateDecoder(in, model); break;
        case 5:
        case 6: Delete(model, ConsumeHandle(in, model)); break;
        case 7:
        case 8: CallCoderExports(in, model, ConsumeHandle(in, model)); break;
        case 9:
        case 10:
        case 11: Decode(in, model, ConsumeHandle(in, model)); break;
        case 12:
        case 13: CallReceiveExports(in, model, ConsumeHandle(in, model)); break;
        case 14:
            Check(DTMF_GetIDVersion() == DTMF_VERSION_ID, "version", DTMF_GetIDVersion(), DTMF_VERSION_ID);
            // Attaching a thread must leave the table as it was; the CheckTable after the switch
            // confirms it.
            dtmf::ModuleThreadAttach();
            break;
        default: Reattach(model); break;
        }
        CheckTable(model);
    }
    // Unload: what is left is deleted (the leak checker watches).
    dtmf::ModuleProcessDetach();
    dtmf::ModuleStaticDestruct();
    alloc::Reset();
    return 0;
}
