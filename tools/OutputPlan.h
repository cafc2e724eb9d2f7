#pragma once

#include "tools/FileIdentity.h"

#include <string>
#include <vector>

namespace tessivane {

// The files one command reads and writes, so that every output is checked before any is
// written. An output may not replace an existing file unless the command line says --force,
// and never a file the command reads (its input, the loaded plug-in), --force or not.
class OutputPlan {
public:
    explicit OutputPlan(bool force) : force_(force) {}

    // A file the command reads, named for the messages ("the input in.wav").
    void reads(const FileIdentity& file, const std::string& description);
    // The same by path; nothing when the path names no file.
    void reads(const std::string& path, const std::string& description);
    // An output the command will write.
    void writes(const std::string& path);
    // A picture the command will write: the name must end in .png (usage status otherwise), so
    // that a slip of the command line cannot put a PNG under an audio file's name.
    void writesPng(const std::string& path);

    // Throws ToolError: refused status for an output that exists (without --force) or that is a
    // file the command reads; usage status for two outputs that are one file; failure status for
    // a folder as output, or a folder that cannot take the file.
    void check() const;

    bool force() const { return force_; }
    // The description of the read file `file` is, or empty when the command does not read it.
    std::string readFileNamed(const FileIdentity& file) const;

private:
    struct ReadFile {
        FileIdentity identity;
        std::string description;
    };
    bool force_;
    std::vector<ReadFile> reads_;
    std::vector<std::string> outputs_;
};

} // namespace tessivane
