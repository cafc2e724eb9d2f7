#pragma once

#include <cstddef>
#include <string>

namespace tessivane {

class OutputPlan;

// One output of a command, written whole or not at all: the bytes go to a temporary file in
// the destination's folder, and `commit` moves that file into place. Without --force the move
// never replaces a file, not even one that appeared after the plan's check (the kernel's
// no-replace rename, else a hard link); with --force it replaces, but never a file the command
// reads. Without a commit (an error, an exception) the temporary file goes and the
// destination keeps what it had. The audio, PNG and JSON writers all write through here.
class OutputFile {
public:
    // Creates the temporary file. Throws ToolError when the folder takes no file.
    OutputFile(const std::string& path, const OutputPlan& plan);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }
    // The open temporary file, for writers that take a descriptor (libsndfile).
    int descriptor() const { return descriptor_; }
    void write(const void* data, std::size_t size); // throws ToolError

    // Flushes the file to disk and moves it into place. Throws ToolError (refused status) when
    // the destination appeared meanwhile or became a file the command reads; the temporary file
    // is gone then too.
    void commit();

    // Removes the temporary files of every writer in progress; async-signal-safe, for Ctrl-C.
    static void removeTemporariesOnSignal();

private:
    void moveIntoPlace();
    void discard() noexcept;

    std::string path_;
    std::string temporary_;
    int descriptor_ = -1;
    int signalSlot_ = -1;
    const OutputPlan& plan_;
};

} // namespace tessivane
