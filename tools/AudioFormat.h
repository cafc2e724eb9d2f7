#pragma once

#include <string>

namespace tessivane {

// An output format of the libsndfile here: a container and a sample encoding, named
// "TYPE:SUBTYPE" as --format takes it ("flac:pcm24", "wav:float", "opus").
struct AudioFormat {
    int sndfile = 0;       // SF_FORMAT_* container | encoding
    std::string name;      // "flac:pcm24"
    bool floating = false; // float or double samples: values above full scale are kept as they are

    // The format --format names (`option`, "TYPE[:SUBTYPE]"), else the one of OUT's extension,
    // checked with libsndfile's own format check for that many channels at that rate. Throws
    // ToolError (usage status) for an unknown type, subtype or extension, and for a combination
    // the libsndfile here cannot write.
    static AudioFormat choose(const std::string& path, const std::string* option, int channels, int rate);

    // ".wav, .flac, ...": the extensions of every container the libsndfile here writes.
    static std::string writableExtensions();
};

} // namespace tessivane
