#pragma once

#include <cstdint>

namespace tessivane {

// A one-line progress bar on stderr, drawn only when stderr is a terminal (and not asked to be
// quiet), redrawn when the shown percentage changes.
class ProgressBar {
public:
    ProgressBar(const char* label, std::int64_t total, bool quiet);
    ~ProgressBar();

    void update(std::int64_t done);
    void finish();

private:
    void draw(int percent);

    const char* label_;
    std::int64_t total_;
    bool enabled_;
    int shown_ = -1;
    bool finished_ = false;
};

} // namespace tessivane
