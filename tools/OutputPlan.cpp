/*
 * Collects the files a command reads and the outputs it will write, then judges the outputs
 * together in one pass. Reads are kept by file identity, so a link or another spelling of an
 * input's path is still recognised; outputs are kept as paths, since they need not exist yet.
 * Commands register everything first and call check() last, before the first output is opened.
 */
#include "tools/OutputPlan.h"

#include "tools/ToolError.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane {

namespace {

std::string folderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// One spelling per file, for telling two outputs apart: the identity of an existing file,
// else the path with its folders' links resolved.
std::string sameFileKey(const std::string& path)
{
    // Two hard links to one file share this key. It starts with # while a canonical absolute path
    // starts with a slash, so the two kinds do not collide.
    if (const auto identity = FileIdentity::of(path))
        return "#" + std::to_string(identity->device) + ":" + std::to_string(identity->inode);
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path : canonical.string();
}

} // namespace

void OutputPlan::reads(const FileIdentity& file, const std::string& description)
{
    reads_.push_back({file, description});
}

void OutputPlan::reads(const std::string& path, const std::string& description)
{
    if (const auto identity = FileIdentity::of(path))
        reads(*identity, description);
}

void OutputPlan::writes(const std::string& path)
{
    outputs_.push_back(path);
}

void OutputPlan::writesPng(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct stat status {};
    const bool folder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode); // check() says so
    if (extension != ".png" && !folder)
        throw ToolError(path + ": a picture's name must end in .png", ToolError::usageStatus);
    writes(path);
}

std::string OutputPlan::readFileNamed(const FileIdentity& file) const
{
    for (const ReadFile& read : reads_)
        if (read.identity == file)
            return read.description;
    return {};
}

void OutputPlan::check() const
{
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const std::string& out = outputs_[i];
        if (out.empty())
            throw ToolError("an output name is empty", ToolError::usageStatus);
        struct stat link {};
        // lstat sees a dangling link that stat would miss: such a link counts as existing and
        // needs --force, though it has no target to compare.
        if (lstat(out.c_str(), &link) == 0) {
            struct stat target {};
            const bool resolved = stat(out.c_str(), &target) == 0;
            if (resolved && S_ISDIR(target.st_mode))
                throw ToolError(out + " is a folder; give a file name");
            if (resolved) {
                // Compared before the --force test, so that a user is not told to add --force for
                // a file the command reads, where it would be refused anyway.
                const std::string read = readFileNamed({target.st_dev, target.st_ino});
                if (!read.empty())
                    throw ToolError(out + " is the same file as " + read + "; choose another output",
                                    ToolError::refusedStatus);
            }
            if (!force_)
                throw ToolError(out + " exists; give --force to replace it", ToolError::refusedStatus);
        }
        const std::string folder = folderOf(out);
        // Making a new name in a folder takes both write and search permission; an output is put
        // there by a rename or a link, so an old file's own permissions are not asked about.
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            throw ToolError("cannot write into " + folder + ": " + std::strerror(errno));
        for (std::size_t j = 0; j < i; ++j)
            if (sameFileKey(outputs_[j]) == sameFileKey(out))
                throw ToolError(outputs_[j] + " and " + out + " are one file; give each output its own name",
                                ToolError::usageStatus);
    }
}

} // namespace tessivane
