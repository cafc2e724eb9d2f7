/*
 * Encodes interleaved floats into an already open output file while tracking the peak and the
 * samples over full scale. Call write as often as needed, then finish once; the destructor closes
 * the encoder if finish was not reached, but reports no error.
 */
#include "tools/AudioFileWriter.h"

#include "tools/OutputFile.h"
#include "tools/ToolError.h"

#include <cmath>
#include <sndfile.h>

namespace tessivane {

AudioFileWriter::AudioFileWriter(OutputFile& file, const AudioFormat& format, int channels, int rate)
    : file_(file), format_(format), channels_(channels)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format.sndfile;
    sndfile_ = sf_open_fd(file.descriptor(), SFM_WRITE, &info, SF_FALSE); // the output file keeps its descriptor
    if (!sndfile_)
        throw ToolError("cannot write " + file.path() + " as " + format.name + ": " + sf_strerror(nullptr));
    // Integer formats: a reverb may go over full scale; clip rather than wrap around.
    sf_command(sndfile_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter()
{
    if (sndfile_)
        sf_close(sndfile_);
}

void AudioFileWriter::write(const float* interleaved, std::int64_t frames)
{
    const std::int64_t samples = frames * channels_;
    for (std::int64_t i = 0; i < samples; ++i) {
        const float magnitude = std::abs(interleaved[i]);
        peak_ = std::fmax(peak_, magnitude);
        // Only integer formats count here, since floating-point ones store values beyond 1
        // unchanged. Exactly 1.0 does not count.
        if (!format_.floating && magnitude > 1.0f)
            ++clipped_;
    }
    if (sf_writef_float(sndfile_, interleaved, frames) != frames)
        throw ToolError("cannot write " + file_.path() + ": " + sf_strerror(sndfile_));
}

void AudioFileWriter::finish()
{
    SNDFILE* sndfile = sndfile_;
    // Cleared before closing, so that the destructor does not close it again when the throw below
    // unwinds. No write may follow.
    sndfile_ = nullptr;
    if (sf_close(sndfile) != 0)
        throw ToolError("cannot write " + file_.path() + ": the file could not be completed");
}

} // namespace tessivane
