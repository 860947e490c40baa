// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "audio_source.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "g711.h"
#include "interruption.h"

namespace dtmf {
namespace tool {
namespace {

// Turns a path or standard input into interleaved frames, by libsndfile or, for headerless
// samples, by its own reads of a descriptor. Open chooses one of the two routes and fills in rate,
// channels, length and liveness, so it must succeed before a read. On the raw route both Read
// overloads get bytes from ReadRawBytes, decode them in place and move any part of a frame to the
// front of m_Bytes for the next call. Failures come back as false or -1 with a message. A signal
// is seen through Interruption() and is treated as the end of the input, not as an error.
constexpr int kTelephoneFileRate = 8000;
// Reads once a signal has ended the input: what is still in the pipe is
// taken, as long as it keeps coming at once, up to this many reads.
constexpr int kReadsAfterSignal = 64;
constexpr int kLiveWaitMs = 100;

// A supported raw bit depth of signed PCM.
bool SignedBitsSupported(int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Says why a named file cannot be read at all; empty when it can.
std::string CheckReadable(const std::string& path)
{
    // The check runs before any open so that the message can be plain: libsndfile's own error for
    // a missing file or a directory would say less. A named pipe passes, since only directories
    // are refused by type.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? "no such file" : std::string("cannot read: ") + std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) return "is a directory, not an audio file";
    if (access(path.c_str(), R_OK) != 0) return std::string("cannot read: ") + std::strerror(errno);
    return std::string();
}

std::string Extension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    // A dot counts only in the last path component: "take.1/call" has its last dot before a slash
    // and so gives an empty extension. "CALL.ULAW" gives "ulaw", so callers compare with lower
    // case alone.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::string();
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// A name that headerless PCM usually has.
bool LooksRaw(const std::string& path)
{
    const std::string extension = Extension(path);
    return extension == "raw" || extension == "pcm" || extension == "s16" || extension == "s8";
}

// True when reads of fd return as data arrives: pipes, sockets, terminals.
bool IsLive(int fd)
{
    struct stat st {};
    // A descriptor that cannot be examined counts as not live, which makes ReadRawBytes fill whole
    // blocks from it.
    if (fstat(fd, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode);
}

// True when fd has bytes (or its end) to read without waiting.
bool Ready(int fd)
{
    pollfd p{fd, POLLIN, 0};
    // The zero timeout makes poll return at once. POLLHUP counts too: when the writer has closed,
    // a read does not block but gives the remaining bytes or 0.
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

// Builds one little-endian sample of 1 to 4 bytes with its sign; any other width takes the 4-byte
// case and would read four bytes. Three bytes are placed in the top of the word so that the shift
// back down by 8 copies the sign: FF FF FF becomes 0xFFFFFF00 and then -1.
int32_t SignedSample(const uint8_t* b, int bytes)
{
    switch (bytes) {
    case 1: return static_cast<int8_t>(b[0]);
    case 2: return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    case 3: return static_cast<int32_t>(static_cast<uint32_t>(b[0] << 8 | b[1] << 16 | b[2] << 24)) >> 8;
    default:
        return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                    static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
}

}  // namespace

// *format is written only for a known extension, so a caller may ignore the result and keep the
// format it had. An .sln name leaves the encoding at RawFormat's default, kSigned.
bool TelephoneRawFormatFor(const std::string& path, RawFormat* format)
{
    const std::string extension = Extension(path);
    RawFormat f;
    f.enabled = true;
    f.rate = kTelephoneFileRate;
    f.channels = 1;
    if (extension == "ul" || extension == "ulaw") {
        f.encoding = eRawEncoding::kUlaw;
        f.bits = 8;
    } else if (extension == "al" || extension == "alaw") {
        f.encoding = eRawEncoding::kAlaw;
        f.bits = 8;
    } else if (extension == "sln") {
        f.bits = 16;
    } else {
        return false;
    }
    *format = f;
    return true;
}

cAudioSource::~cAudioSource()
{
    // The two handles belong to different routes of Open. On standard input libsndfile was told
    // not to own the descriptor, so closing m_pFile leaves it open; the raw route's m_nFd is this
    // object's own.
    if (m_pFile != nullptr) sf_close(m_pFile);
    if (m_nFd >= 0) close(m_nFd);
}

// Meant to be called once per object, since it neither closes nor resets what an earlier call set
// up. All checks of the raw format come before the descriptor is opened.
bool cAudioSource::Open(const std::string& path, const RawFormat& raw, std::string* error)
{
    const bool standardInput = path == "-";
    if (!standardInput) {
        *error = CheckReadable(path);
        if (!error->empty()) return false;
    }
    if (raw.enabled) {
        if (raw.encoding == eRawEncoding::kSigned && !SignedBitsSupported(raw.bits)) {
            *error = "unsupported bit depth " + std::to_string(raw.bits) +
                     " for raw input (use 8, 16, 24 or 32, or -e ulaw|alaw)";
            return false;
        }
        if (raw.encoding != eRawEncoding::kSigned && raw.bits != 8) {
            *error = "µ-law and A-law samples are 8 bits, not " + std::to_string(raw.bits);
            return false;
        }
        // A descriptor of its own: a signal replaces standard input (for
        // libsndfile's sake), and what had arrived must still be readable.
        m_nFd = standardInput ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_nFd < 0) {
            *error = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        m_bRaw = true;
        // m_Raw has to be set before BytesPerSample() is used for the frame size just below.
        m_Raw = raw;
        m_nRate = raw.rate;
        m_nChannels = raw.channels;
        m_bLive = IsLive(m_nFd);
        struct stat st {};
        const int64_t frameBytes = static_cast<int64_t>(BytesPerSample()) * raw.channels;
        // Only a regular file has a size to count from; otherwise m_nFrames stays -1. The division
        // drops a part of a frame: 1002 bytes of 16-bit stereo are 250 frames of 4 bytes, with 2
        // bytes over. The test of frameBytes keeps a format with zero channels from dividing by
        // zero.
        if (!m_bLive && fstat(m_nFd, &st) == 0 && S_ISREG(st.st_mode) && frameBytes > 0)
            m_nFrames = static_cast<int64_t>(st.st_size) / frameBytes;
        return true;
    }
    m_Info = SF_INFO{};
    m_pFile = standardInput ? sf_open_fd(STDIN_FILENO, SFM_READ, &m_Info, SF_FALSE)
                            : sf_open(path.c_str(), SFM_READ, &m_Info);
    if (m_pFile == nullptr) {
        // There is no handle after a failed open, so the error is asked for with a null one, which
        // gives libsndfile's most recent failure to open. The format errors get their own wording
        // because they mean that the content, not the access, is the trouble.
        const int code = sf_error(nullptr);
        if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_MALFORMED_FILE ||
            code == SF_ERR_UNSUPPORTED_ENCODING) {
            *error = std::string("not an audio file libsndfile reads (") + sf_error_number(code) + ")";
            if (LooksRaw(path)) {
                *error += "; for headerless audio use -t raw -r RATE -c CHANNELS with -b BITS (signed PCM) "
                          "or -e ulaw|alaw";
            }
        } else {
            *error = std::string("cannot open: ") + sf_strerror(nullptr);
        }
        return false;
    }
    m_nRate = m_Info.samplerate;
    m_nChannels = m_Info.channels;
    m_bLive = standardInput && IsLive(STDIN_FILENO);
    // A pipe has no length; libsndfile then reports a huge frame count.
    m_nFrames = (m_Info.seekable != 0 && m_Info.frames >= 0) ? static_cast<int64_t>(m_Info.frames) : -1;
    return true;
}

int cAudioSource::BytesPerSample() const
{
    return m_Raw.encoding == eRawEncoding::kSigned ? m_Raw.bits / 8 : 1;
}

bool cAudioSource::IsWide() const
{
    // Decides between 2 and 4 bytes per decoder sample in DecodeFile. For libsndfile input the
    // narrow encodings are listed and anything else, such as 24-bit or float, counts as wide, so
    // an encoding not listed here keeps its precision.
    if (m_bRaw) return m_Raw.encoding == eRawEncoding::kSigned && m_Raw.bits > 16;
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

bool cAudioSource::IsPcm16() const
{
    // µ-law and A-law count because their decoded values are 16-bit words. Signed 8-bit raw input
    // does not, so it takes the float path; the 16-bit Read relies on this and passes a fixed
    // width of 2.
    if (m_bRaw) return m_Raw.encoding != eRawEncoding::kSigned || m_Raw.bits == 16;
    return (m_Info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
}

int64_t cAudioSource::ReadRawBytes(int64_t frames, std::string* error)
{
    const std::size_t frameBytes = static_cast<std::size_t>(BytesPerSample() * m_nChannels);
    const std::size_t want = static_cast<std::size_t>(frames) * frameBytes;
    // The buffer only grows, and resize keeps the carried bytes at its front, where the next read
    // appends to them.
    if (m_Bytes.size() < want) m_Bytes.resize(want);
    std::size_t have = m_nCarried;
    // Live input returns once a whole frame has come; a file fills the block.
    const std::size_t enough = m_bLive ? frameBytes : want;
    // At least one frame must be asked for. Since fewer bytes than a frame are carried over, live
    // input then makes at least one attempt to read, and once m_bEnded is set no further read is
    // made.
    for (int readsAfterSignal = 0; !m_bEnded && have < enough;) {
        if (Interruption() != 0) {
            // The input has ended; what has arrived is still taken.
            if (!m_bLive || ++readsAfterSignal > kReadsAfterSignal || !Ready(m_nFd)) {
                m_bEnded = true;
                break;
            }
        }
        // Live input is awaited in short waits, so that a signal that came
        // just before the wait is noticed without more input.
        if (m_bLive && Interruption() == 0) {
            pollfd p{m_nFd, POLLIN, 0};
            // Zero is a timeout and a negative value may be a wait cut short by a signal; both go
            // back to the top of the loop, where Interruption() is asked again.
            if (poll(&p, 1, kLiveWaitMs) <= 0) continue;
        }
        const ssize_t got = read(m_nFd, m_Bytes.data() + have, want - have);
        if (got < 0) {
            // A read broken off by a signal has taken no bytes, so the loop simply decides again
            // whether to go on.
            if (errno == EINTR) continue;
            *error = std::string("read error: ") + std::strerror(errno);
            return -1;
        }
        if (got == 0) {
            m_bEnded = true;
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    // Only whole frames are handed out. With 4-byte frames, 1001 bytes give 250 frames and carry 1
    // byte, which becomes the first byte of the next frame.
    const std::size_t whole = have / frameBytes;
    m_nCarried = have - whole * frameBytes;
    return static_cast<int64_t>(whole);
}

int64_t cAudioSource::Read(float* out, int64_t frames, std::string* error)
{
    if (!m_bRaw) return Interruption() != 0 ? 0 : Checked(sf_readf_float(m_pFile, out, frames), error);
    const int64_t got = ReadRawBytes(frames, error);
    if (got <= 0) return got;
    const std::size_t samples = static_cast<std::size_t>(got) * static_cast<std::size_t>(m_nChannels);
    const int bytes = BytesPerSample();
    const uint8_t* in = m_Bytes.data();
    for (std::size_t i = 0; i < samples; ++i, in += bytes) {
        switch (m_Raw.encoding) {
        case eRawEncoding::kUlaw: out[i] = static_cast<float>(UlawToLinear(*in) / 32768.0); break;
        case eRawEncoding::kAlaw: out[i] = static_cast<float>(AlawToLinear(*in) / 32768.0); break;
        case eRawEncoding::kSigned:
            // The divisor is the size of the most negative value, so the range is -1.0 up to just
            // below 1.0: for 16 bits it is 32768 and the word 16384 becomes 0.5. The unsigned 1u
            // is needed for 32 bits, where the shift by 31 would not fit a signed int.
            out[i] = static_cast<float>(SignedSample(in, bytes) / static_cast<double>(1u << (8 * bytes - 1)));
            break;
        }
    }
    // After the loop, in points just past the last whole frame, where the carried bytes lie.
    // Moving them to the front is what lets ReadRawBytes start at m_nCarried. When no whole frame
    // came they are at the front already, so the early return needs no move.
    std::memmove(m_Bytes.data(), in, m_nCarried);
    return got;
}

int64_t cAudioSource::Read(int16_t* out, int64_t frames, std::string* error)
{
    // Call this only when IsPcm16() holds. On the libsndfile route an interruption is answered
    // with 0, the same as the end of the file, before another block is asked for.
    if (!m_bRaw) return Interruption() != 0 ? 0 : Checked(sf_readf_short(m_pFile, out, frames), error);
    const int64_t got = ReadRawBytes(frames, error);
    if (got <= 0) return got;
    const std::size_t samples = static_cast<std::size_t>(got) * static_cast<std::size_t>(m_nChannels);
    const int bytes = BytesPerSample();
    const uint8_t* in = m_Bytes.data();
    for (std::size_t i = 0; i < samples; ++i, in += bytes) {
        switch (m_Raw.encoding) {
        case eRawEncoding::kUlaw: out[i] = UlawToLinear(*in); break;
        case eRawEncoding::kAlaw: out[i] = AlawToLinear(*in); break;
        case eRawEncoding::kSigned: out[i] = static_cast<int16_t>(SignedSample(in, 2)); break;
        }
    }
    std::memmove(m_Bytes.data(), in, m_nCarried);
    return got;
}

int64_t cAudioSource::Checked(sf_count_t got, std::string* error)
{
    // libsndfile returns 0 both at the end and on a failure, so its error state tells them apart.
    // A short but non-empty read is passed on as good.
    if (got <= 0 && sf_error(m_pFile) != SF_ERR_NO_ERROR) {
        *error = std::string("read error: ") + sf_strerror(m_pFile);
        return -1;
    }
    return got > 0 ? static_cast<int64_t>(got) : 0;
}

bool CheckRate(int rate, std::string* error)
{
    // Both limits are included, so 4000 and 384000 Hz pass. *error is left alone on success.
    if (rate >= kMinRate && rate <= kMaxRate) return true;
    *error = "sample rate " + std::to_string(rate) + " Hz is outside " + std::to_string(kMinRate) + ".." +
             std::to_string(kMaxRate) + " Hz";
    return false;
}

}  // namespace tool
}  // namespace dtmf
