// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/decoder.h"

#include "common/allocation.h"
#include "decoder/dtmf_decoder.h"
#include "decoder/telephone/telephone_decoder.h"

namespace dtmf {

namespace {
template <typename T>
cDecoder* CreateSetUp(int32_t capacity, int32_t options, const ::cDTMFparameters* record)
{
    T* decoder = AllocateObject<T>();
    if (decoder == nullptr) return nullptr;
    if (decoder->Init(capacity, options, record) != 1) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}
}  // namespace

cDecoder* cDecoder::Create(int32_t capacity, int32_t options, const ::cDTMFparameters* record)
{
    if ((options & DTMF_OPTION_TELEPHONE) != 0) return CreateSetUp<cTelephoneDecoder>(capacity, options, record);
    // Decoding each channel apart is the telephone receiver's.
    if ((options & DTMF_OPTION_PER_CHANNEL) != 0) return nullptr;
    return CreateSetUp<cDTMFdecoder>(capacity, options, record);
}

}  // namespace dtmf
