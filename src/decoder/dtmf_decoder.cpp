#include "decoder/dtmf_decoder.h"

namespace dtmf {

cDTMFdecoder::cDTMFdecoder() { m_Params.Validate(1); }

cDTMFdecoder::~cDTMFdecoder() { Free(); }

int32_t cDTMFdecoder::Init(int32_t, int32_t, const ::cDTMFparameters*) { return 0; }

void cDTMFdecoder::Free() { m_bInitialized = 0; }

int32_t cDTMFdecoder::Processing(const void*, int32_t) { return -1; }

int32_t cDTMFdecoder::GetReceiveBufferSizeInSymbols() const { return 0; }

int32_t cDTMFdecoder::GetNumberOfSymbolsInReceiveBuffer() const { return 0; }

int32_t cDTMFdecoder::GetSymbolInReceiveBuffer(int32_t) const { return -1; }

int32_t cDTMFdecoder::PopSymbolFromReceiveBuffer(int32_t*) { return -1; }

}  // namespace dtmf
