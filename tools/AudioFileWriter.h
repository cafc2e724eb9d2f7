#pragma once

#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

// Writes an audio file so that the destination only ever holds a complete result: the data go
// to a temporary file in the destination's folder, which `commit` renames into place. Without
// a commit (an error, an exception) the temporary file is removed and the destination keeps
// what it had.
class AudioFileWriter {
public:
    enum class Format { wav, flac, aiff };

    // The format named by --format, else by the destination's extension; WAV (32-bit float)
    // for anything else. Throws ToolError for an unknown --format name.
    static Format chooseFormat(const std::string& path, const std::string* formatName);

    AudioFileWriter(const std::string& path, Format format, int channels, int rate);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    void write(const float* interleaved, std::int64_t frames);
    void commit();

    // Removes the temporary file of a writer in progress; async-signal-safe, for Ctrl-C.
    static void removeTemporaryOnSignal();

private:
    void discard();

    std::string path_;
    std::string temporary_;
    SNDFILE* file_ = nullptr;
};
