/*
 * Serves two in-memory channels as interleaved blocks through the AudioSource interface. The
 * samples stay fixed after construction while position_ moves forward with each read, so an object
 * plays through once.
 */
#pragma once

#include "tools/AudioSource.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tessivane {

// A stereo signal held in memory (the built-in test signal, an impulse).
class BufferSource : public AudioSource {
public:
    BufferSource(std::vector<float> left, std::vector<float> right, int rate)
        : left_(std::move(left)), right_(std::move(right)), rate_(rate)
    {
        // The left length rules: a shorter right is padded with zeros and a longer one cut, so
        // read() can index both with one position.
        right_.resize(left_.size());
    }

    int channels() const override { return 2; }
    int sampleRate() const override { return rate_; }
    std::int64_t frames() const override { return static_cast<std::int64_t>(left_.size()); }

    std::int64_t read(float* interleaved, std::int64_t frames) override
    {
        // With 1000 frames held and blocks of 512, the reads answer 512, 488, then 0.
        const auto count = std::min<std::int64_t>(frames, this->frames() - position_);
        for (std::int64_t i = 0; i < count; ++i) {
            interleaved[2 * i] = left_[static_cast<std::size_t>(position_ + i)];
            interleaved[2 * i + 1] = right_[static_cast<std::size_t>(position_ + i)];
        }
        position_ += count;
        return count;
    }

private:
    std::vector<float> left_;
    std::vector<float> right_;
    int rate_;
    std::int64_t position_ = 0;
};

} // namespace tessivane
