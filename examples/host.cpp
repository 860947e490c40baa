// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// A short C++ host: renders a few symbols with the defaults (44.1 kHz,
// 16-bit), decodes them back in 10 ms chunks and prints both. The handles
// live in a small owner that deletes them. Exits 1 when the symbols differ.
#include <dtmf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Owns one coder or decoder handle; 0 means none.
class Handle {
public:
    explicit Handle(int32_t handle) : m_handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, 0)) {}
    ~Handle()
    {
        if (m_handle != 0) DTMF_DeleteObject(m_handle);
    }
    int32_t get() const { return m_handle; }
    explicit operator bool() const { return m_handle != 0; }

private:
    int32_t m_handle;
};

const char kKeypad[] = "0123456789ABCD*#";

}  // namespace

int main(int argc, char** argv)
{
    const std::string text = argc > 1 ? argv[1] : "0123456789ABCD*#";
    std::vector<int32_t> codes;
    for (char c : text) {
        const std::string::size_type at = std::string(kKeypad).find(c);
        codes.push_back(at != std::string::npos ? static_cast<int32_t>(at) : int32_t{DTMF_SYMBOL_PAUSE});
    }
    if (codes.empty()) return 2;

    const Handle coder(DTMF_CreateCoder(static_cast<int32_t>(codes.size()), codes.data(), nullptr));
    const Handle decoder(DTMF_CreateDecoder(static_cast<int32_t>(codes.size()), 0, nullptr));
    if (!coder || !decoder) {
        std::fprintf(stderr, "host: cannot create the coder or the decoder\n");
        return 1;
    }
    const auto* pcm = static_cast<const int16_t*>(DTMF_GenerateSignal(coder.get()));
    const int32_t samples = DTMF_GetOutputBufferSize(coder.get()) / 2;

    const int32_t rate = 44100;
    std::vector<int16_t> stereo(2 * static_cast<size_t>(samples + rate / 10), 0);  // 100 ms tail
    for (int32_t i = 0; i < samples; ++i) stereo[2 * static_cast<size_t>(i)] = pcm[i];

    std::string received;
    const int32_t pairs = static_cast<int32_t>(stereo.size() / 2);
    for (int32_t done = 0; done < pairs; done += rate / 100) {
        const int32_t n = std::min(rate / 100, pairs - done);
        if (DTMF_Decoder(decoder.get(), stereo.data() + 2 * static_cast<size_t>(done), n) < 0) {
            std::fprintf(stderr, "host: the decoder failed\n");
            return 1;
        }
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(decoder.get(), nullptr)) >= 0;)
            received += kKeypad[s];
    }

    std::printf("version:  0x%08x\n", static_cast<unsigned>(DTMF_GetIDVersion()));
    std::printf("sent:     %s\n", text.c_str());
    std::printf("received: %s\n", received.c_str());
    return received == text ? 0 : 1;
}
