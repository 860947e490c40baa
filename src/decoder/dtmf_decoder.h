// The decoder behind a decoder handle.
#ifndef DTMF_DECODER_DTMF_DECODER_H
#define DTMF_DECODER_DTMF_DECODER_H

#include <cstdint>

#include "params/dtmf_parameters.h"

namespace dtmf {

class cDTMFdecoder {
public:
    cDTMFdecoder();
    virtual ~cDTMFdecoder();
    cDTMFdecoder(const cDTMFdecoder&) = delete;
    cDTMFdecoder& operator=(const cDTMFdecoder&) = delete;

    int32_t Init(int32_t nSymbolsMaxReceiveBuf, int32_t options, const ::cDTMFparameters* record);
    void Free();
    int32_t Processing(const void* samples, int32_t pairs);

    int16_t IsReceiveBufferFull() const { return m_bReceiveBufFull; }
    int32_t GetReceiveBufferSizeInSymbols() const;
    int32_t GetNumberOfSymbolsInReceiveBuffer() const;
    int32_t GetSymbolInReceiveBuffer(int32_t index) const;
    int32_t PopSymbolFromReceiveBuffer(int32_t* remaining);

private:
    cDTMFparameters m_Params;
    int16_t m_bInitialized = 0;
    int16_t m_bReceiveBufFull = 0;
};

}  // namespace dtmf

#endif
