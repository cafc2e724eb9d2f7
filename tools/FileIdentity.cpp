/*
 * Asks stat or fstat for the device and inode that identify a file; stat follows symlinks, so a
 * link yields its target's identity.
 */
#include "tools/FileIdentity.h"

#include <sys/stat.h>

namespace tessivane {

std::optional<FileIdentity> FileIdentity::of(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

FileIdentity FileIdentity::ofOpen(int descriptor)
{
    struct stat status {};
    fstat(descriptor, &status);
    return FileIdentity{status.st_dev, status.st_ino};
}

} // namespace tessivane
