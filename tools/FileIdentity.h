#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace tessivane {

// A file as the system knows it: its device and inode, after symlinks. Every spelling of a
// path (./a.wav, a/../a.wav), a symlink to it and a hard link of it are the same file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

    // The file `path` names, or nothing when there is none (a dangling link included).
    static std::optional<FileIdentity> of(const std::string& path);
    // The file open on `descriptor`.
    static FileIdentity ofOpen(int descriptor);
};

} // namespace tessivane
