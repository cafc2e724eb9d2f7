/*
 * Turns the --format option or the output name into a libsndfile format code, using two constant
 * tables and libsndfile's own format check. AudioFormat::choose picks a container row, settles on
 * an encoding, has writes() confirm the pair for the real channel count and rate, and hands both
 * to make(), which builds the code and its printable name. The lists in the error messages go
 * through the same check, so they offer what the installed library accepts.
 */
#include "tools/AudioFormat.h"

#include "tools/ToolError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <sndfile.h>

namespace tessivane {

namespace {

// The type and the extensions are compared with lowercased text, so they must be in lower case
// here, and an extension keeps its dot. Two rows may share a major code: ogg and opus do, and
// differ in their default encoding.
struct Container {
    const char* type;
    std::array<const char*, 2> extensions; // the first is the usual one; nullptr ends the list
    int major;
    int encoding; // the default: 32-bit float where the container holds it, else 24-bit or the codec
};

// The containers the tool offers. Each counts only where the libsndfile here writes it.
constexpr std::array<Container, 10> kContainers{{
    {"wav", {".wav", nullptr}, SF_FORMAT_WAV, SF_FORMAT_FLOAT},
    {"flac", {".flac", nullptr}, SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
    {"aiff", {".aiff", ".aif"}, SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
    {"caf", {".caf", nullptr}, SF_FORMAT_CAF, SF_FORMAT_FLOAT},
    {"w64", {".w64", nullptr}, SF_FORMAT_W64, SF_FORMAT_FLOAT},
    {"rf64", {".rf64", nullptr}, SF_FORMAT_RF64, SF_FORMAT_FLOAT},
    {"au", {".au", ".snd"}, SF_FORMAT_AU, SF_FORMAT_FLOAT},
    {"ogg", {".ogg", ".oga"}, SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"opus", {".opus", nullptr}, SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"mp3", {".mp3", nullptr}, SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
}};

struct Encoding {
    const char* name;
    int subtype;
};

// A subtype with two spellings has them on neighbouring rows, the preferred one first:
// encodingName() answers with the first match, and encodingsOf() skips a repeat only when it
// directly follows.
constexpr std::array<Encoding, 15> kEncodings{{
    {"s8", SF_FORMAT_PCM_S8},
    {"u8", SF_FORMAT_PCM_U8},
    {"pcm16", SF_FORMAT_PCM_16},
    {"16", SF_FORMAT_PCM_16},
    {"pcm24", SF_FORMAT_PCM_24},
    {"24", SF_FORMAT_PCM_24},
    {"pcm32", SF_FORMAT_PCM_32},
    {"32", SF_FORMAT_PCM_32},
    {"float", SF_FORMAT_FLOAT},
    {"double", SF_FORMAT_DOUBLE},
    {"ulaw", SF_FORMAT_ULAW},
    {"alaw", SF_FORMAT_ALAW},
    {"vorbis", SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG_LAYER_III},
}};

// Rates and channels for the question "does this libsndfile write that container at all".
constexpr int kProbeRate = 48000;
constexpr int kProbeChannels = 2;

std::string lowercase(std::string text)
{
    // tolower is undefined for a negative char, which a byte of a UTF-8 name can be; hence the
    // cast.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only asks: no file is opened, so AudioFileWriter can still fail on a combination that passes
// here.
bool writes(int format, int channels, int rate)
{
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    return sf_format_check(&info) == SF_TRUE;
}

// Probes the default encoding at a fixed stereo 48 kHz instead of the caller's values, so that a
// container this libsndfile lacks is told apart from one that merely refuses the caller's channels
// or rate. choose() words the two cases differently.
bool writable(const Container& container)
{
    return writes(container.major | container.encoding, kProbeChannels, kProbeRate);
}

const char* encodingName(int subtype)
{
    for (const Encoding& encoding : kEncodings)
        if (encoding.subtype == subtype)
            return encoding.name;
    return "?";
}

// "pcm16, pcm24, float": the encodings of `container` that the libsndfile here writes.
std::string encodingsOf(const Container& container, int channels, int rate)
{
    std::string names;
    int previous = 0;
    for (const Encoding& encoding : kEncodings) {
        // pcm24 and 24 share a subtype, so the second spelling is dropped and the list says pcm24
        // once.
        if (encoding.subtype == previous || !writes(container.major | encoding.subtype, channels, rate))
            continue;
        previous = encoding.subtype;
        names += (names.empty() ? "" : ", ") + std::string(encoding.name);
    }
    return names;
}

// The name comes from the tables and not from what the user typed: FLAC:24 becomes flac:pcm24.
// ogg:opus keeps both parts while the opus row gives plain opus, though the two have the same
// format code.
AudioFormat make(const Container& container, int subtype)
{
    AudioFormat format;
    format.sndfile = container.major | subtype;
    format.floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    format.name = container.type;
    // "opus" and "mp3" name their one encoding already.
    if (format.name != encodingName(subtype))
        format.name += std::string(":") + encodingName(subtype);
    return format;
}

std::string writableTypes()
{
    std::string names;
    for (const Container& container : kContainers)
        if (writable(container))
            names += (names.empty() ? "" : ", ") + std::string(container.type);
    return names;
}

} // namespace

std::string AudioFormat::writableExtensions()
{
    std::string list;
    for (const Container& container : kContainers) {
        if (!writable(container))
            continue;
        for (const char* extension : container.extensions)
            if (extension)
                list += (list.empty() ? "" : ", ") + std::string(extension);
    }
    return list;
}

// With an option the path is not looked at, so --format flac with out.wav selects FLAC.
AudioFormat AudioFormat::choose(const std::string& path, const std::string* option, int channels, int rate)
{
    if (!option) {
        // extension() starts at the last dot: take.v2.FLAC gives .flac. A file called just .wav
        // counts as having no extension.
        const std::string extension = lowercase(std::filesystem::path(path).extension().string());
        const Container* container = nullptr;
        // There is no early exit, so a later row would win over an earlier one; extensions are
        // unique in the table, which leaves one match at most.
        for (const Container& candidate : kContainers)
            for (const char* known : candidate.extensions)
                if (known && extension == known && writable(candidate))
                    container = &candidate;
        if (!container) {
            const std::string what = extension.empty() ? path + " has no extension"
                                                       : "the extension " + extension + " names no format known here";
            throw ToolError(what + ": end the name in " + writableExtensions() +
                                " (what the libsndfile here writes), or give --format TYPE[:SUBTYPE]",
                            ToolError::usageStatus);
        }
        if (!writes(container->major | container->encoding, channels, rate))
            throw ToolError("the libsndfile here cannot write " + std::string(container->type) + " with " +
                                std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz",
                            ToolError::usageStatus);
        return make(*container, container->encoding);
    }

    const std::string text = lowercase(*option);
    const auto colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text. A trailing colon, as in
    // wav:, is refused below as an unknown encoding and does not fall back to the default.
    const std::string type = text.substr(0, colon);
    const Container* container = nullptr;
    for (const Container& candidate : kContainers)
        if (type == candidate.type && writable(candidate))
            container = &candidate;
    if (!container)
        throw ToolError("unknown format \"" + *option + "\": the libsndfile here writes " + writableTypes() +
                            " (--format TYPE[:SUBTYPE])",
                        ToolError::usageStatus);
    int subtype = container->encoding;
    if (colon != std::string::npos) {
        const std::string name = text.substr(colon + 1);
        const auto known = std::find_if(kEncodings.begin(), kEncodings.end(),
                                        [&](const Encoding& encoding) { return name == encoding.name; });
        if (known == kEncodings.end())
            throw ToolError("unknown encoding \"" + name + "\" in --format " + *option + ": " + type + " takes " +
                                encodingsOf(*container, channels, rate),
                            ToolError::usageStatus);
        subtype = known->subtype;
    }
    if (!writes(container->major | subtype, channels, rate))
        throw ToolError("the libsndfile here cannot write " + *option + " (" + std::to_string(channels) +
                            " channels, " + std::to_string(rate) + " Hz): " + type + " takes " +
                            encodingsOf(*container, channels, rate),
                        ToolError::usageStatus);
    return make(*container, subtype);
}

} // namespace tessivane
