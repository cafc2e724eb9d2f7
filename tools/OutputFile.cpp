#include "tools/OutputFile.h"

#include "tools/FileIdentity.h"
#include "tools/OutputPlan.h"
#include "tools/ToolError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane {

namespace {

// The temporary files in progress (a command has few at a time: audio, plot, JSON), for the
// signal handler: fixed buffers, since a handler may not allocate.
constexpr int kSignalSlots = 4;
char signalTemporaries[kSignalSlots][4096] = {};

int takeSignalSlot(const std::string& temporary)
{
    if (temporary.size() >= sizeof signalTemporaries[0])
        return -1;
    for (int slot = 0; slot < kSignalSlots; ++slot)
        if (signalTemporaries[slot][0] == '\0') {
            std::memcpy(signalTemporaries[slot], temporary.c_str(), temporary.size() + 1);
            return slot;
        }
    return -1;
}

mode_t modeOfNewFile()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::OutputFile(const std::string& path, const OutputPlan& plan) : path_(path), plan_(plan)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ".tessivane-XXXXXX").string();
    descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0)
        throw ToolError("cannot write into " + folder.string() + ": " + std::strerror(errno));
    temporary_ = pattern;
    signalSlot_ = takeSignalSlot(temporary_);

    // mkstemp makes the file private; give it the mode a new file would have, or that of the
    // file it replaces.
    struct stat existing {};
    const bool replaces = plan.force() && stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    fchmod(descriptor_, replaces ? existing.st_mode & 07777 : modeOfNewFile());
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::write(const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor_, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw ToolError("cannot write " + path_ + ": " + std::strerror(written < 0 ? errno : ENOSPC));
        at += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::commit()
{
    try {
        moveIntoPlace();
    } catch (...) {
        discard(); // a refused or failed move leaves no temporary file behind
        throw;
    }
}

void OutputFile::moveIntoPlace()
{
    if (fsync(descriptor_) != 0 || ::close(descriptor_) != 0) {
        descriptor_ = -1;
        throw ToolError("cannot write " + path_ + ": " + std::strerror(errno));
    }
    descriptor_ = -1;

    if (plan_.force()) {
        // The destination may have changed since the check: still never over a file we read.
        if (const auto target = FileIdentity::of(path_)) {
            const std::string read = plan_.readFileNamed(*target);
            if (!read.empty())
                throw ToolError(path_ + " is the same file as " + read + "; choose another output",
                                ToolError::refusedStatus);
        }
        if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
            throw ToolError("cannot write " + path_ + ": " + std::strerror(errno));
    } else if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            throw ToolError(path_ + " appeared while the tool worked; it stays as it is (give --force to replace it)",
                            ToolError::refusedStatus);
        // A file system without the no-replace rename: a hard link fails on an existing name
        // just the same.
        if (errno != EINVAL && errno != ENOSYS)
            throw ToolError("cannot write " + path_ + ": " + std::strerror(errno));
        if (link(temporary_.c_str(), path_.c_str()) != 0) {
            if (errno == EEXIST)
                throw ToolError(path_ + " appeared while the tool worked; it stays as it is (give --force to replace it)",
                                ToolError::refusedStatus);
            throw ToolError("cannot write " + path_ + ": " + std::strerror(errno));
        }
        unlink(temporary_.c_str());
    }
    temporary_.clear();
    if (signalSlot_ >= 0)
        signalTemporaries[signalSlot_][0] = '\0';
    signalSlot_ = -1;
}

void OutputFile::discard() noexcept
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    if (signalSlot_ >= 0)
        signalTemporaries[signalSlot_][0] = '\0';
    signalSlot_ = -1;
}

void OutputFile::removeTemporariesOnSignal()
{
    for (auto& temporary : signalTemporaries)
        if (temporary[0] != '\0')
            unlink(temporary);
}

} // namespace tessivane
