#pragma once

#include <stdexcept>
#include <string>

namespace tessivane {

// A failure the tool reports as one line on stderr, with its exit status: 2 for a wrong
// command line, 3 for an output refused because it would replace a file (one that exists, or
// one the command reads), 1 for everything else (files, the plug-in, rendering). A run that
// clipped still succeeds (0) and says so on stderr.
class ToolError : public std::runtime_error {
public:
    static constexpr int usageStatus = 2;
    static constexpr int failureStatus = 1;
    static constexpr int refusedStatus = 3;

    explicit ToolError(const std::string& message, int status = failureStatus)
        : std::runtime_error(message), status_(status)
    {
    }
    int status() const noexcept { return status_; }

private:
    int status_;
};

} // namespace tessivane
