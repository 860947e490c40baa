// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The twelve exported functions and the extension DTMF_PopSymbolEvent: each
// looks its object up by handle and kind, forwards the call, and answers its
// failure value when the lookup fails. Nothing here throws or prints.
#include "dtmf.h"

#include "coder/dtmf_coder.h"
#include "common/allocation.h"
#include "decoder/decoder.h"
#include "interface/module_state.h"

#include <utility>

namespace dtmf {
namespace {

cObjectTable* Table() { return Module().m_pObjectTable; }

// The object of a handle, held for the length of one call: a deletion or a
// teardown on another thread waits until the call is done.
template <typename T>
class cHeld {
public:
    explicit cHeld(cObjectTable::cHold hold) : m_hold(std::move(hold)) {}
    T* operator->() const { return static_cast<T*>(m_hold.Object()); }
    explicit operator bool() const { return m_hold.Object() != nullptr; }

private:
    cObjectTable::cHold m_hold;
};

template <typename T>
cHeld<T> Find(int32_t handle, int32_t kind)
{
    cObjectTable* table = Table();
    return cHeld<T>(table != nullptr ? table->Hold(handle, kind) : cObjectTable::cHold());
}

cHeld<cDTMFcoder> FindCoder(int32_t handle) { return Find<cDTMFcoder>(handle, kKindCoder); }
cHeld<cDecoder> FindDecoder(int32_t handle) { return Find<cDecoder>(handle, kKindDecoder); }

// Allocates and sets up an object, then registers it; 0 on any failure.
template <typename T, typename Setup>
int32_t CreateObject(int32_t kind, Setup setup)
{
    cObjectTable* table = Table();
    if (table == nullptr) return 0;
    T* object = AllocateObject<T>();
    if (object == nullptr) return 0;
    if (!setup(*object)) {
        cObjectTable::DestroyObject(kind, object);
        return 0;
    }
    return table->Register(kind, object);
}

}  // namespace
}  // namespace dtmf

using dtmf::cDTMFcoder;

extern "C" {

DTMF_API int32_t DTMF_CALL DTMF_GetIDVersion(void) noexcept { return dtmf::Module().m_nVersionId; }

DTMF_API int32_t DTMF_CALL DTMF_CreateCoder(int32_t nSymbols, const int32_t* pSymbols,
                                            const cDTMFparameters* pParams) noexcept
{
    return dtmf::CreateObject<cDTMFcoder>(dtmf::kKindCoder, [&](cDTMFcoder& coder) {
        return coder.Create(nSymbols, pSymbols, pParams) == 1;
    });
}

DTMF_API int32_t DTMF_CALL DTMF_GetOutputBufferSize(int32_t handle) noexcept
{
    const auto coder = dtmf::FindCoder(handle);
    return coder ? coder->GetOutputBufferSize() : -1;
}

DTMF_API void* DTMF_CALL DTMF_GenerateSignal(int32_t handle) noexcept
{
    const auto coder = dtmf::FindCoder(handle);
    return coder ? coder->GenerateSignal() : nullptr;
}

DTMF_API int32_t DTMF_CALL DTMF_CreateDecoder(int32_t nSymbolsMaxReceiveBuf, int32_t options,
                                              const cDTMFparameters* pParams) noexcept
{
    dtmf::cObjectTable* table = dtmf::Table();
    if (table == nullptr) return 0;
    dtmf::cDecoder* decoder = dtmf::cDecoder::Create(nSymbolsMaxReceiveBuf, options, pParams);
    return decoder != nullptr ? table->Register(dtmf::kKindDecoder, decoder) : 0;
}

DTMF_API int32_t DTMF_CALL DTMF_Decoder(int32_t handle, const void* pSamples, int32_t nPairs) noexcept
{
    const auto decoder = dtmf::FindDecoder(handle);
    return decoder ? decoder->Processing(pSamples, nPairs) : -1;
}

DTMF_API int32_t DTMF_CALL DTMF_IsReceiveBufferFull(int32_t handle) noexcept
{
    const auto decoder = dtmf::FindDecoder(handle);
    return decoder ? decoder->IsReceiveBufferFull() : 0;
}

DTMF_API int32_t DTMF_CALL DTMF_GetReceiveBufferSizeInSymbols(int32_t handle) noexcept
{
    const auto decoder = dtmf::FindDecoder(handle);
    return decoder ? decoder->GetReceiveBufferSizeInSymbols() : 0;
}

DTMF_API int32_t DTMF_CALL DTMF_GetNumberOfSymbolsInReceiveBuffer(int32_t handle) noexcept
{
    const auto decoder = dtmf::FindDecoder(handle);
    return decoder ? decoder->GetNumberOfSymbolsInReceiveBuffer() : -1;
}

DTMF_API int32_t DTMF_CALL DTMF_GetSymbolInReceiveBuffer(int32_t handle, int32_t index) noexcept
{
    const auto decoder = dtmf::FindDecoder(handle);
    return decoder ? decoder->GetSymbolInReceiveBuffer(index) : -1;
}

DTMF_API int32_t DTMF_CALL DTMF_PopSymbolFromReceiveBuffer(int32_t handle, int32_t* pRemaining) noexcept
{
    const auto decoder = dtmf::FindDecoder(handle);
    return decoder ? decoder->PopSymbolFromReceiveBuffer(pRemaining) : -1;
}

namespace dtmf {
namespace {
// Fills the host's record up to its own size: a host built with the first,
// 32-byte version gets no field beyond it.
void FillEvent(const sToneEvent& received, DTMF_SymbolEvent* event)
{
    event->m_nSymbol = received.symbol;
    event->m_nStartFrame = received.startFrame;
    event->m_nEndFrame = received.endFrame;
    event->m_fLowLevel = received.lowLevelDb;
    event->m_fHighLevel = received.highLevelDb;
    if (event->m_nSize < static_cast<int32_t>(sizeof(DTMF_SymbolEvent))) return;
    event->m_fConfidence = received.confidenceDb;
    event->m_nChannel = received.channel;
}

bool EventRecordUsable(const DTMF_SymbolEvent* event)
{
    return event != nullptr && event->m_nSize >= DTMF_SYMBOL_EVENT_SIZE_V1;
}
}  // namespace
}  // namespace dtmf

DTMF_API int32_t DTMF_CALL DTMF_PopSymbolEvent(int32_t handle, DTMF_SymbolEvent* event) noexcept
{
    // Checked before the lookup: a record too small to hold the fields
    // costs the host no symbol.
    if (!dtmf::EventRecordUsable(event)) return -1;
    const auto decoder = dtmf::FindDecoder(handle);
    if (!decoder) return -1;
    dtmf::sToneEvent received{};
    const int32_t symbol = decoder->PopEventFromReceiveBuffer(&received, nullptr);
    if (symbol < 0) return -1;
    dtmf::FillEvent(received, event);
    return symbol;
}

DTMF_API int32_t DTMF_CALL DTMF_PeekToneInProgress(int32_t handle, DTMF_SymbolEvent* event) noexcept
{
    if (!dtmf::EventRecordUsable(event)) return -1;
    const auto decoder = dtmf::FindDecoder(handle);
    if (!decoder) return -1;
    dtmf::sToneEvent sounding{};
    if (!decoder->PeekToneInProgress(&sounding)) return -1;
    dtmf::FillEvent(sounding, event);
    return sounding.symbol;
}

DTMF_API int32_t DTMF_CALL DTMF_DeleteObject(int32_t handle) noexcept
{
    dtmf::cObjectTable* table = dtmf::Table();
    return table != nullptr ? table->Delete(handle) : 0;
}

}  // extern "C"
