/*
 * Draws progress over itself on one stderr line by starting each drawing with a carriage return;
 * finish() or, failing that, the destructor ends the line.
 */
#include "tools/ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace tessivane {

namespace {
constexpr int barWidth = 40;
}

// A total of zero or less becomes 1, which keeps the division in update() defined.
ProgressBar::ProgressBar(const char* label, std::int64_t total, bool quiet)
    : label_(label), total_(total > 0 ? total : 1), enabled_(!quiet && isatty(STDERR_FILENO) == 1)
{
}

ProgressBar::~ProgressBar()
{
    // An error leaves the bar where it stopped; end its line so that the message starts clean.
    if (enabled_ && shown_ >= 0 && !finished_)
        std::fputc('\n', stderr);
}

void ProgressBar::update(std::int64_t done)
{
    if (!enabled_)
        return;
    // A count past the total is held at 100.
    const int percent = static_cast<int>(100 * (done < total_ ? done : total_) / total_);
    if (percent != shown_)
        draw(percent);
}

void ProgressBar::finish()
{
    if (!enabled_ || finished_)
        return;
    draw(100);
    std::fputc('\n', stderr);
    finished_ = true;
}

void ProgressBar::draw(int percent)
{
    shown_ = percent;
    char bar[barWidth + 1];
    // Rounds down: 37 percent fills 14 of the 40 cells.
    const int filled = percent * barWidth / 100;
    for (int i = 0; i < barWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[barWidth] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3d%%", label_, bar, percent);
    std::fflush(stderr);
}

} // namespace tessivane
