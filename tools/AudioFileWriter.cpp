#include "tools/AudioFileWriter.h"

#include "tools/ToolError.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file of the writer in progress (the tool has one at a time), for the signal
// handler: a fixed buffer, since a handler may not allocate.
char signalTemporary[4096] = {};

std::string lowercaseExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

AudioFileWriter::Format AudioFileWriter::chooseFormat(const std::string& path,
                                                      const std::string* formatName)
{
    if (formatName) {
        if (*formatName == "wav")
            return Format::wav;
        if (*formatName == "flac")
            return Format::flac;
        if (*formatName == "aiff" || *formatName == "aif")
            return Format::aiff;
        throw ToolError("unknown format \"" + *formatName + "\": use wav, flac or aiff",
                        ToolError::usageStatus);
    }
    const std::string extension = lowercaseExtension(path);
    if (extension == ".flac")
        return Format::flac;
    if (extension == ".aif" || extension == ".aiff")
        return Format::aiff;
    return Format::wav;
}

AudioFileWriter::AudioFileWriter(const std::string& path, Format format, int channels, int rate)
    : path_(path)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ".tessivane-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw ToolError("cannot write into " + folder.string() + ": " + std::strerror(errno));
    temporary_ = pattern;
    if (temporary_.size() < sizeof signalTemporary)
        std::memcpy(signalTemporary, temporary_.c_str(), temporary_.size() + 1);

    // mkstemp makes the file private; give the result the mode a new file (or the file it
    // replaces) would have.
    struct stat existing {};
    mode_t mode;
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);

    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    switch (format) {
    case Format::wav: info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT; break;
    case Format::flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24; break;
    case Format::aiff: info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_24; break;
    }
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file_) {
        const std::string reason = sf_strerror(nullptr);
        discard();
        throw ToolError("cannot write " + path + ": " + reason);
    }
    // Integer formats: a reverb may go over full scale; clip rather than wrap around.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter()
{
    discard();
}

void AudioFileWriter::write(const float* interleaved, std::int64_t frames)
{
    if (sf_writef_float(file_, interleaved, frames) != frames)
        throw ToolError("cannot write " + path_ + ": " + sf_strerror(file_));
}

void AudioFileWriter::commit()
{
    SNDFILE* file = file_;
    file_ = nullptr;
    if (sf_close(file) != 0)
        throw ToolError("cannot write " + path_ + ": the file could not be completed");
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
        throw ToolError("cannot write " + path_ + ": " + std::strerror(errno));
    temporary_.clear();
    signalTemporary[0] = '\0';
}

void AudioFileWriter::discard()
{
    if (file_) {
        sf_close(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
        signalTemporary[0] = '\0';
    }
}

void AudioFileWriter::removeTemporaryOnSignal()
{
    if (signalTemporary[0] != '\0')
        unlink(signalTemporary);
}
