// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The decoder object of the telephone receiver (DTMF_OPTION_TELEPHONE): one
// receiver for mono input or the difference of two channels, or, with
// DTMF_OPTION_PER_CHANNEL, one receiver per channel whose keys are labelled
// left or right, and a key both hear at once reported once as both.
#ifndef DTMF_DECODER_TELEPHONE_TELEPHONE_DECODER_H
#define DTMF_DECODER_TELEPHONE_TELEPHONE_DECODER_H

#include <cstdint>
#include <memory>

#include "decoder/decoder.h"
#include "decoder/receive_buffer.h"
#include "decoder/telephone/telephone_receiver.h"

namespace dtmf {

class cTelephoneDecoder final : public cDecoder {
public:
    static constexpr int32_t kOptionDither = DTMF_OPTION_DITHER;
    static constexpr int32_t kOptionTelephone = DTMF_OPTION_TELEPHONE;
    static constexpr int32_t kOptionMono = DTMF_OPTION_MONO;
    static constexpr int32_t kOptionPerChannel = DTMF_OPTION_PER_CHANNEL;
    // Keys of the two channels whose starts lie this close are one key.
    static constexpr int32_t kBothChannelsStartMs = 20;
    // Frames the two channels' receivers take in turn, so that neither
    // runs far ahead of the other and few keys wait for their match.
    static constexpr int32_t kSliceFrames = 2048;
    // Keys of one channel that may wait for the other's; more are released
    // as heard in their channel alone.
    static constexpr int32_t kWaitingKeys = 16;

    cTelephoneDecoder() = default;
    ~cTelephoneDecoder() override;

    // 1 on success, 0 (trace written) on a bad capacity, options or record,
    // or no memory.
    int32_t Init(int32_t capacity, int32_t options, const ::cDTMFparameters* record);
    void Free();

    int32_t Processing(const void* samples, int32_t frames) override;
    int16_t IsReceiveBufferFull() const override { return m_Buffer.IsFull(); }
    int32_t GetReceiveBufferSizeInSymbols() const override { return m_Buffer.Capacity(); }
    int32_t GetNumberOfSymbolsInReceiveBuffer() const override { return m_Buffer.Count(); }
    int32_t GetSymbolInReceiveBuffer(int32_t index) const override { return m_Buffer.SymbolAt(index); }
    int32_t PopSymbolFromReceiveBuffer(int32_t* remaining) override { return m_Buffer.Pop(nullptr, remaining); }
    int32_t PopEventFromReceiveBuffer(sToneEvent* event, int32_t* remaining) override
    {
        return m_Buffer.Pop(event, remaining);
    }
    bool PeekToneInProgress(sToneEvent* event) const override;

private:
    // What a receiver's sink is given: its decoder and its channel.
    struct sChannel {
        cTelephoneDecoder* decoder = nullptr;
        int32_t index = 0;
    };
    // A channel's keys not yet released, oldest first, with the frame at
    // which its receiver decided each.
    struct sWaiting {
        sToneEvent events[kWaitingKeys];
        int64_t decided[kWaitingKeys];
        int32_t count = 0;
    };

    static void Receive(void* context, const sToneEvent& event);
    static bool InitFailed(const char* detail);
    // Keys of the two channels released into the buffer in the order they
    // were decided (channel 0 first at the same frame), which no chunking
    // changes, once the other channel has its match or cannot have one.
    void Release();
    // Index of the other channel's waiting key that is event's in channel
    // c, or -1.
    int32_t MatchIn(int32_t c, const sToneEvent& event) const;
    // Whether channel c's receiver is tracking a tone that may still become
    // event's match.
    bool MayStillMatch(int32_t c, const sToneEvent& event) const;
    bool NearStart(const sToneEvent& event, int64_t start) const;
    void RemoveWaiting(int32_t c, int32_t index);

    std::unique_ptr<cTelephoneReceiver> m_Receivers[2];
    sChannel m_Channels[2];
    int32_t m_nReceivers = 0;
    bool m_bPerChannel = false;
    int32_t m_nFrameBytes = 0;
    int64_t m_nBothFrames = 0;  // kBothChannelsStartMs in frames
    cReceiveBuffer m_Buffer;
    sWaiting m_Waiting[2];
};

}  // namespace dtmf

#endif
