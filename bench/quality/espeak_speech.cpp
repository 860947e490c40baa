// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "espeak_speech.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dtmf {
namespace quality {
namespace {

// Renders fixed texts to speech clips by running espeak-ng in a shell and reading its WAV output
// from a pipe. EspeakSegments checks for the resampler, then for the program, then makes a
// temporary folder, and returns early with a reason if one of these fails. For each voice it
// writes the text to a file in that folder, renders it round after round until the clip is long
// enough, and cuts the clip to length. ParseWav turns each round's bytes into samples. A voice
// without audio is skipped, and the folder is removed at the end.
const char kEnglish[] =
    "Good morning, and thank you for calling. All of our agents are busy at the moment, so please stay on the "
    "line and your call will be answered in turn. If you know the extension of the person you would like to "
    "reach, you may dial it at any time. Otherwise, listen to the following options. For opening hours and "
    "directions to the nearest branch, say one or simply wait. To report a fault on your line, say two. "
    "The weather tonight will be mostly cloudy, with a chance of light rain spreading from the west after "
    "midnight. Temperatures will fall to around seven degrees, and the wind will ease towards the morning. "
    "Tomorrow starts grey, but the sky should clear by the early afternoon, and it will feel a little warmer "
    "than today. Well, I told him that we would be there by half past four, but the train was late again, and "
    "by the time we found the house everybody had already gone into the garden. Do you remember the old "
    "bakery on the corner? They have turned it into a bookshop, and it is honestly the nicest place in town. "
    "Numbers spoken aloud are the hardest case: three, seven, nine, twelve, eighty four, one hundred and six. "
    "Please hold while we connect you. Your call is important to us. ";
const char kGerman[] =
    "Guten Tag, hier ist der automatische Auskunftsdienst. Bitte haben Sie einen Moment Geduld, der nächste "
    "freie Mitarbeiter ist gleich für Sie da. Morgen wird es im Norden sonnig und trocken, im Süden ziehen am "
    "Nachmittag einzelne Schauer und Gewitter auf. Wir sind gestern mit dem Fahrrad an den See gefahren, und "
    "obwohl es unterwegs ein wenig geregnet hat, war es ein wunderschöner Ausflug. ";
const char kFrench[] =
    "Bonjour et bienvenue. Tous nos conseillers sont actuellement en ligne, merci de patienter quelques "
    "instants. Demain, le temps sera ensoleillé sur la plus grande partie du pays, avec quelques nuages en "
    "montagne. Nous avons visité le marché samedi matin, il y avait des fruits, des fromages et beaucoup de "
    "monde sous le soleil. ";
const char kSpanish[] =
    "Buenos días, gracias por llamar. En este momento todas nuestras líneas están ocupadas, por favor espere. "
    "Mañana habrá cielos despejados en el sur y algunas lluvias débiles en el norte por la tarde. Ayer fuimos "
    "al cine con mis primos y después cenamos en un restaurante pequeño cerca de la plaza. ";

// One voice to render. The name goes into the shell command without quotes, so it must not contain
// blanks or characters the shell treats specially.
struct Voice {
    const char* name;  // voice+variant
    int speed;         // words per minute
    int pitch;         // 0..99
    const char* text;
};

// The order matters beyond this file: the "espeak" family numbers the segments and picks their
// level by position, so inserting a voice shifts the level of those after it.
const Voice kVoices[] = {
    {"en-us+m3", 160, 50, kEnglish}, {"en+f2", 175, 70, kEnglish},  {"en-gb-scotland+m1", 150, 35, kEnglish},
    {"en-us+f4", 185, 85, kEnglish}, {"de+m2", 155, 45, kGerman},   {"fr+f3", 165, 65, kFrench},
    {"es+m4", 170, 55, kSpanish},    {"en-029+klatt", 145, 60, kEnglish},
};

// The samples of espeak-ng's WAV output: 16-bit mono after the "data" tag
// (its size fields are not filled when it writes to a pipe).
bool ParseWav(const std::string& bytes, Clip* clip)
{
    // The sample rate lies 12 bytes after the start of the "fmt " tag, behind the tag, the chunk
    // size, the format and the channel count. It is 4 bytes long, hence the check that fmt + 16 is
    // within the data.
    const std::size_t fmt = bytes.find("fmt ");
    const std::size_t data = bytes.find("data");
    if (bytes.compare(0, 4, "RIFF") != 0 || fmt == std::string::npos || data == std::string::npos ||
        fmt + 16 > bytes.size())
        return false;
    uint32_t rate = 0;
    // memcpy avoids an unaligned read; the bytes are taken in the host's order, which must be
    // little-endian as in the file.
    std::memcpy(&rate, bytes.data() + fmt + 12, 4);
    clip->rate = static_cast<int>(rate);
    // Skips the tag and its size field: with "data" at byte 36 the samples start at 44. The test
    // on i + 1 drops an odd last byte.
    for (std::size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        int16_t v = 0;
        std::memcpy(&v, bytes.data() + i, 2);
        clip->samples.push_back(static_cast<float>(v) / 32768.0f);
    }
    return clip->rate > 0 && !clip->samples.empty();
}

}  // namespace

std::vector<SpeechSegment> EspeakSegments(double seconds, std::string* why_not)
{
    std::vector<SpeechSegment> segments;
    std::vector<double> probe;
    // A probe for the resampler: eight silent samples from 8000 to 8000 Hz, where a false result
    // is taken to mean that libsoxr was left out.
    if (!ResampleClip(Clip{8000, std::vector<float>(8, 0.0f)}, 8000, &probe)) {
        *why_not = "built without libsoxr";
        return segments;
    }
    if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) {
        *why_not = "espeak-ng is not installed";
        return segments;
    }
    char dir_template[] = "/tmp/dtmf_quality_speech.XXXXXX";
    // mkdtemp writes the final name into dir_template, so that must be a writable array, and dir
    // points into it.
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) {
        *why_not = "no temporary folder";
        return segments;
    }
    const std::string text_path = std::string(dir) + "/text.txt";
    for (const Voice& v : kVoices) {
        auto clip = std::make_shared<Clip>();
        // The text read again until the segment is full.
        for (int round = 0; round < 8 && (clip->rate == 0 || clip->samples.size() < seconds * clip->rate); ++round) {
            std::FILE* f = std::fopen(text_path.c_str(), "w");
            if (f == nullptr)
                break;
            std::fputs(v.text, f);
            // Closing flushes the text to disk before espeak-ng opens the file.
            std::fclose(f);
            char command[512];
            std::snprintf(command, sizeof command, "espeak-ng -v %s -s %d -p %d --stdout -f '%s' 2>/dev/null", v.name,
                          v.speed, v.pitch, text_path.c_str());
            std::FILE* pipe = popen(command, "r");
            if (pipe == nullptr)
                break;
            std::string bytes;
            char buffer[65536];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                bytes.append(buffer, n);
            pclose(pipe);
            Clip part;
            // A failed round ends this voice but keeps what earlier rounds gave.
            if (!ParseWav(bytes, &part))
                break;
            clip->rate = part.rate;
            // If a round gives 12 s at 22050 Hz and seconds is 30, the clip grows to 264600,
            // 529200 and 793800 samples; the third passes the 661500 needed, and the resize below
            // cuts it to that.
            clip->samples.insert(clip->samples.end(), part.samples.begin(), part.samples.end());
        }
        // The rate is still 0 when no round succeeded.
        if (clip->rate == 0)
            continue;
        if (clip->samples.size() > seconds * clip->rate)
            clip->samples.resize(static_cast<std::size_t>(seconds * clip->rate));
        char name[96];
        std::snprintf(name, sizeof name, "%s %d wpm pitch %d", v.name, v.speed, v.pitch);
        segments.push_back({name, clip});
    }
    // The file has to go first, because rmdir removes just empty folders.
    std::remove(text_path.c_str());
    rmdir(dir);
    if (segments.empty())
        *why_not = "espeak-ng gave no audio";
    return segments;
}

}  // namespace quality
}  // namespace dtmf
