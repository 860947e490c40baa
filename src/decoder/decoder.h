// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The object behind a decoder handle. The receiver is chosen once, when the
// decoder is created: the standard receiver (cDTMFdecoder) or the telephone
// receiver's decoder (cTelephoneDecoder); the exports reach either through
// this interface and both keep the same receive-buffer rules.
#ifndef DTMF_DECODER_DECODER_H
#define DTMF_DECODER_DECODER_H

#include <cstdint>

#include "decoder/tone_event.h"
#include "dtmf.h"

namespace dtmf {

class cDecoder {
public:
    // The decoder of the receiver the options choose, set up with the
    // capacity and record; null (trace written) when they are refused or
    // memory fails. The caller owns it.
    static cDecoder* Create(int32_t capacity, int32_t options, const ::cDTMFparameters* record);

    cDecoder() = default;
    virtual ~cDecoder() = default;
    cDecoder(const cDecoder&) = delete;
    cDecoder& operator=(const cDecoder&) = delete;

    // Feeds frames of the host's words; the symbols waiting, or -1 on an
    // error.
    virtual int32_t Processing(const void* samples, int32_t frames) = 0;
    virtual int16_t IsReceiveBufferFull() const = 0;
    virtual int32_t GetReceiveBufferSizeInSymbols() const = 0;
    virtual int32_t GetNumberOfSymbolsInReceiveBuffer() const = 0;
    virtual int32_t GetSymbolInReceiveBuffer(int32_t index) const = 0;
    virtual int32_t PopSymbolFromReceiveBuffer(int32_t* remaining) = 0;
    // As PopSymbolFromReceiveBuffer, with the entry's details in *event.
    virtual int32_t PopEventFromReceiveBuffer(sToneEvent* event, int32_t* remaining) = 0;
    // The key sounding now that would be accepted if its tone ended here;
    // false when there is none.
    virtual bool PeekToneInProgress(sToneEvent* event) const = 0;
};

}  // namespace dtmf

#endif
