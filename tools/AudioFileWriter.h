#pragma once

#include "tools/AudioFormat.h"

#include <cstdint>

typedef struct sf_private_tag SNDFILE;

namespace tessivane {

class OutputFile;

// Encodes audio into an output file through libsndfile, and counts what the format cannot
// hold: in integer and lossy formats every sample beyond full scale is clipped (libsndfile
// clips it rather than wrapping around). Float formats keep such samples as they are.
class AudioFileWriter {
public:
    // Throws ToolError when libsndfile cannot start the file (a rate the codec refuses...).
    AudioFileWriter(OutputFile& file, const AudioFormat& format, int channels, int rate);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    void write(const float* interleaved, std::int64_t frames);
    // Completes the encoded file (its header, the codec's last pages); the caller then commits
    // the output file.
    void finish();

    const AudioFormat& format() const { return format_; }
    // Samples (not frames) that were clipped: always 0 in a float format.
    std::int64_t clippedSamples() const { return clipped_; }
    // The largest magnitude written, before any clipping.
    float peak() const { return peak_; }

private:
    OutputFile& file_;
    AudioFormat format_;
    int channels_;
    SNDFILE* sndfile_ = nullptr;
    std::int64_t clipped_ = 0;
    float peak_ = 0.0f;
};

} // namespace tessivane
