// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "audio_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interruption.h"

namespace dtmf {
namespace tool {
namespace {

// Writes mono samples either as headerless data to standard output or to a named file whose
// extension selects the container. For a file, the extension is matched with libsndfile's own
// list, then encodings are tried in order of preference until one is accepted for the rate. The
// samples go to a temporary file in the target's directory, which is renamed over the target only
// after writing and closing have succeeded. While that file exists it is registered for removal,
// so that an interruption does not leave it behind. Both destinations share the same writing
// routine, which takes over the descriptor it is given.
std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The libsndfile major format for a file name's extension, 0 if none fits;
// *preferred is an encoding the extension asks for, else 0.
int MajorFormatFor(const std::string& path, int* preferred)
{
    *preferred = 0;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot in a directory name is no extension: "v1.2/tone" has its last dot before the last
    // slash and is refused as unknown.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
    std::string extension = Lower(path.substr(dot + 1));
    // Common spellings that libsndfile lists under another extension.
    if (extension == "aif") extension = "aiff";
    // This must come before the next line, which folds "opus" into "oga". The container alone
    // would not tell that Opus was asked for rather than another Ogg encoding.
    if (extension == "opus") *preferred = SF_FORMAT_OPUS;
    if (extension == "ogg" || extension == "opus") extension = "oga";
    if (extension == "pcm") extension = "raw";
    if (extension == "snd") extension = "au";
    // Telephone audio without a header.
    if (extension == "ul" || extension == "ulaw" || extension == "al" || extension == "alaw" || extension == "sln")
        extension = "raw";
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // The field works both ways: it goes in as an index into libsndfile's list and comes back
        // as the format's value. The list depends on how the library was built, which is why it is
        // searched at run time.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) == 0 && info.extension != nullptr &&
            extension == info.extension) {
            return info.format;
        }
    }
    return 0;
}

int EncodingSubtype(const OutputSamples& audio)
{
    switch (audio.encoding) {
    case eOutputEncoding::kUlaw: return SF_FORMAT_ULAW;
    case eOutputEncoding::kAlaw: return SF_FORMAT_ALAW;
    case eOutputEncoding::kLinear: break;
    }
    // Any linear width other than 16 is stored as 24 bits.
    return audio.bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24;
}

// A full format for a major format: µ-law or A-law when asked for (0 when
// the format cannot hold them), else the sample width when it can hold it,
// else the first encoding libsndfile accepts for it.
int FullFormat(int major, int preferred, const OutputSamples& audio)
{
    SF_INFO probe{};
    probe.samplerate = audio.rate;
    probe.channels = 1;
    // The order of this list is the order of preference. For µ-law or A-law it keeps its one
    // entry, so a container such as FLAC that cannot hold the codes ends in 0 rather than in a
    // silent change of encoding.
    std::vector<int> candidates = {EncodingSubtype(audio)};
    if (audio.encoding == eOutputEncoding::kLinear) {
        // The extension's encoding goes ahead of the sample width, so an .opus name tries Opus
        // first. The complete subtype list follows as a fallback for containers that take neither.
        if (preferred != 0) candidates.insert(candidates.begin(), preferred);
        int count = 0;
        sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &count, sizeof(count));
        for (int i = 0; i < count; ++i) {
            SF_FORMAT_INFO info{};
            info.format = i;
            if (sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &info, sizeof(info)) == 0)
                candidates.push_back(info.format);
        }
    }
    for (const int subtype : candidates) {
        probe.format = major | subtype;
        // A raw file has no header to record its byte order, so it is fixed as little-endian, the
        // same as on standard output, whatever the machine.
        if (major == SF_FORMAT_RAW) probe.format |= SF_ENDIAN_LITTLE;
        if (sf_format_check(&probe) != 0) return probe.format;
    }
    return 0;
}

// Writes every sample through an open descriptor; closes it.
bool WriteThrough(int fd, int format, const OutputSamples& audio, std::string* error)
{
    SF_INFO info{};
    info.samplerate = audio.rate;
    info.channels = 1;
    info.format = format;
    // SF_TRUE hands the descriptor to libsndfile, so sf_close below also closes it and callers
    // must not.
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file == nullptr) {
        close(fd);
        *error = std::string("cannot write: ") + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t count = static_cast<sf_count_t>(audio.samples.size());
    // With one channel a frame is one sample, so the number of samples serves as the frame count.
    // A smaller result means that the data did not all get out, for instance on a full disk.
    const sf_count_t written = sf_writef_int(file, audio.samples.data(), count);
    bool ok = written == count;
    if (!ok) *error = std::string("cannot write: ") + sf_strerror(file);
    // Closing can still write buffered data and the final header, so its failure counts as a
    // failed write. An earlier message is kept, as it is nearer to the cause.
    if (sf_close(file) != 0 && ok) {
        *error = "cannot write: closing failed";
        ok = false;
    }
    return ok;
}

// Permissions of a new file under the process's umask.
mode_t CreationMode()
{
    // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool WriteAudio(const std::string& path, const OutputSamples& pcm, std::string* error)
{
    if (path == "-") {
        const int format = SF_FORMAT_RAW | SF_ENDIAN_LITTLE | EncodingSubtype(pcm);
        // WriteThrough closes what it is given; the duplicate keeps the process's own standard
        // output open.
        const int fd = dup(STDOUT_FILENO);
        if (fd < 0) {
            *error = std::string("cannot write: ") + std::strerror(errno);
            return false;
        }
        return WriteThrough(fd, format, pcm, error);
    }
    int preferred = 0;
    const int major = MajorFormatFor(path, &preferred);
    if (major == 0) {
        *error = "unknown audio format for this file name (use an extension such as .wav, .flac, .aiff or .raw)";
        return false;
    }
    const int format = FullFormat(major, preferred, pcm);
    if (format == 0) {
        const char* encoding = pcm.encoding == eOutputEncoding::kUlaw   ? "µ-law "
                               : pcm.encoding == eOutputEncoding::kAlaw ? "A-law "
                                                                        : "";
        *error = std::string("this format cannot hold ") + encoding + std::to_string(pcm.rate) + " Hz mono audio";
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        *error = "is a directory, not a file name";
        return false;
    }
    // The same directory means the same file system, without which rename would fail.
    // "out/tone.wav" is written as "out/.tone.wav." plus six characters.
    std::string temporary = directory + "." + name + ".XXXXXX";
    // mkstemp replaces the X characters within the string itself, so from here temporary holds the
    // real name that the rename and unlink need.
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        *error = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    SetFileToRemoveOnSignal(temporary.c_str());
    // mkstemp creates the file for its owner alone; this gives it the permissions that an
    // ordinarily created file would have.
    fchmod(fd, CreationMode());
    bool ok = WriteThrough(fd, format, pcm, error);
    // The rename replaces an existing target in one step, so a reader sees the old file or the
    // complete new one.
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        *error = std::string("cannot create: ") + std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    // The registration lasts until the temporary name has been renamed or removed, and is
    // withdrawn while the string that holds the name still exists.
    SetFileToRemoveOnSignal(nullptr);
    return ok;
}

}  // namespace tool
}  // namespace dtmf
