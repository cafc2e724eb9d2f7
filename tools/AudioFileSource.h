#pragma once

#include "tools/AudioSource.h"
#include "tools/FileIdentity.h"

#include <string>

typedef struct sf_private_tag SNDFILE;

namespace tessivane {


// An audio file read through libsndfile (WAV, FLAC, AIFF and the rest it knows). Opening
// checks what the tool needs: a readable regular file of one or two channels.
class AudioFileSource : public AudioSource {
public:
    explicit AudioFileSource(const std::string& path); // throws ToolError
    ~AudioFileSource() override;
    AudioFileSource(const AudioFileSource&) = delete;
    AudioFileSource& operator=(const AudioFileSource&) = delete;

    int channels() const override { return channels_; }
    int sampleRate() const override { return rate_; }
    std::int64_t frames() const override { return frames_; }
    std::int64_t read(float* interleaved, std::int64_t frames) override;

    // The file's identity, taken from the open file itself, to refuse writing over it.
    const FileIdentity& identity() const { return identity_; }

private:
    std::string path_;
    SNDFILE* file_ = nullptr;
    int channels_ = 0;
    int rate_ = 0;
    std::int64_t frames_ = 0;
    FileIdentity identity_;
};

} // namespace tessivane
