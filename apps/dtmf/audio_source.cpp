// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "audio_source.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <sys/stat.h>

namespace dtmf {
namespace tool {
namespace {

// The libsndfile sample format for a raw bit depth, 0 for an unsupported one.
int RawSubformat(int bits)
{
    // Zero can mark an unsupported depth because libsndfile's PCM subformat codes are all nonzero.
    // Eight bits are read as signed samples. Open tests for the zero before it builds the format.
    switch (bits) {
    case 8: return SF_FORMAT_PCM_S8;
    case 16: return SF_FORMAT_PCM_16;
    case 24: return SF_FORMAT_PCM_24;
    case 32: return SF_FORMAT_PCM_32;
    default: return 0;
    }
}

// Says why a named file cannot be read at all; empty when it can.
std::string CheckReadable(const std::string& path)
{
    struct stat st {};
    // stat runs first so that a missing name gets the short message. Other failures, such as a
    // directory on the way that may not be searched, carry the system's text.
    if (stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? "no such file" : std::string("cannot read: ") + std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) return "is a directory, not an audio file";
    if (access(path.c_str(), R_OK) != 0) return std::string("cannot read: ") + std::strerror(errno);
    return std::string();
}

// A name that headerless PCM usually has.
bool LooksRaw(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "a.b/take" has its dot at 1 and a slash
    // after it, so it has no extension, while "take.RAW" gives "raw".
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "raw" || extension == "pcm" || extension == "sln" || extension == "s16";
}

}  // namespace

cAudioSource::~cAudioSource()
{
    // The pointer stays null when Open was not called or failed, and sf_close must not get that.
    if (m_pFile != nullptr) sf_close(m_pFile);
}

bool cAudioSource::Open(const std::string& path, const RawFormat& raw, std::string* error)
{
    const bool standardInput = path == "-";
    if (!standardInput) {
        *error = CheckReadable(path);
        if (!error->empty()) return false;
    }
    // libsndfile wants the format field zero when it is to detect the format itself; for raw input
    // the fields set below describe the data, as there is no header to read.
    m_Info = SF_INFO{};
    if (raw.enabled) {
        const int subformat = RawSubformat(raw.bits);
        if (subformat == 0) {
            *error = "unsupported bit depth " + std::to_string(raw.bits) + " for raw input (use 8, 16, 24 or 32)";
            return false;
        }
        m_Info.samplerate = raw.rate;
        m_Info.channels = raw.channels;
        m_Info.format = SF_FORMAT_RAW | subformat | SF_ENDIAN_LITTLE;
    }
    // SF_FALSE leaves standard input's descriptor open when the file is closed; it belongs to the
    // process, not to this object.
    m_pFile = standardInput ? sf_open_fd(STDIN_FILENO, SFM_READ, &m_Info, SF_FALSE)
                            : sf_open(path.c_str(), SFM_READ, &m_Info);
    if (m_pFile == nullptr) {
        // With no handle to ask, a null argument gives the error of the failed open.
        const int code = sf_error(nullptr);
        if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_MALFORMED_FILE ||
            code == SF_ERR_UNSUPPORTED_ENCODING) {
            *error = std::string("not an audio file libsndfile reads (") + sf_error_number(code) + ")";
            if (LooksRaw(path)) *error += "; for headerless PCM use -t raw -r RATE -c CHANNELS -b BITS";
        } else {
            *error = std::string("cannot open: ") + sf_strerror(nullptr);
        }
        return false;
    }
    // A pipe has no length; libsndfile then reports a huge frame count.
    m_nFrames = (m_Info.seekable != 0 && m_Info.frames >= 0) ? static_cast<int64_t>(m_Info.frames) : -1;
    return true;
}

bool cAudioSource::IsWide() const
{
    // These encodings hold or decode to about 16 bits. Anything unlisted, such as 24-bit or float,
    // counts as wide, so DecodeFile gives the decoder 4-byte words rather than lose precision.
    switch (m_Info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_GSM610:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
        return false;
    default:
        return true;
    }
}

bool cAudioSource::Rewind()
{
    // sf_seek returns the new frame position, or -1 on failure, so 0 is success here.
    return sf_seek(m_pFile, 0, SEEK_SET) == 0;
}

int64_t cAudioSource::Read(float* out, int64_t frames, std::string* error)
{
    return Checked(sf_readf_float(m_pFile, out, frames), error);
}

int64_t cAudioSource::Read(int16_t* out, int64_t frames, std::string* error)
{
    return Checked(sf_readf_short(m_pFile, out, frames), error);
}

int64_t cAudioSource::Checked(sf_count_t got, std::string* error)
{
    // A short but positive count is still delivered as data. Only a read that yields nothing is
    // examined, to tell the end of the input from a failure.
    if (got <= 0 && sf_error(m_pFile) != SF_ERR_NO_ERROR) {
        *error = std::string("read error: ") + sf_strerror(m_pFile);
        return -1;
    }
    return got > 0 ? static_cast<int64_t>(got) : 0;
}

bool CheckRate(int rate, std::string* error)
{
    // Both bounds are included: 4000 and 384000 pass, 3999 does not. DecodeFile needs this for
    // rates that come from a file's header, which no option check has seen.
    if (rate >= kMinRate && rate <= kMaxRate) return true;
    *error = "sample rate " + std::to_string(rate) + " Hz is outside " + std::to_string(kMinRate) + ".." +
             std::to_string(kMaxRate) + " Hz";
    return false;
}

}  // namespace tool
}  // namespace dtmf
