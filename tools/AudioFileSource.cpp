/*
 * Opens an audio file, checks it and hands out its samples as interleaved floats. The constructor
 * does the checking, so a constructed object has one or two channels and a positive rate; read
 * then advances through the file until it returns fewer frames than asked.
 */
#include "tools/AudioFileSource.h"

#include "tools/ToolError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane {

AudioFileSource::AudioFileSource(const std::string& path) : path_(path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ToolError("cannot open " + path + ": " + std::strerror(errno));
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw ToolError("cannot read " + path + ": not a regular file");
    }
    // Taken from the descriptor, so it names the file actually opened even if the path is changed
    // later.
    identity_ = {status.st_dev, status.st_ino};
    SF_INFO info{};
    file_ = sf_open_fd(fd, SFM_READ, &info, SF_TRUE); // closes fd, also on failure
    if (!file_)
        throw ToolError("cannot read " + path + ": " + sf_strerror(nullptr));
    std::string problem;
    if (info.channels < 1 || info.channels > 2)
        problem = path + " has " + std::to_string(info.channels) +
                  " channels; the effect takes one (fed to both inputs) or two";
    else if (info.samplerate <= 0)
        problem = path + " has no valid sample rate";
    if (!problem.empty()) {
        sf_close(file_); // the destructor does not run for a constructor that throws
        file_ = nullptr;
        throw ToolError(problem);
    }
    channels_ = info.channels;
    rate_ = info.samplerate;
    frames_ = info.frames;
}

AudioFileSource::~AudioFileSource()
{
    if (file_)
        sf_close(file_);
}

std::int64_t AudioFileSource::read(float* interleaved, std::int64_t frames)
{
    const sf_count_t count = sf_readf_float(file_, interleaved, frames);
    // A short count is normal at the end of the file, so only the library's error state tells a
    // failed read from the end.
    if (count < frames && sf_error(file_) != SF_ERR_NO_ERROR)
        throw ToolError("cannot read " + path_ + ": " + sf_strerror(file_));
    return count;
}

} // namespace tessivane
