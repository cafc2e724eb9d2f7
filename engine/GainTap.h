#pragma once

#include "engine/DelayCursor.h"

#include <atomic>

namespace tessivane {

/// One output tap of a DecayTank: where it reads and how loud.
struct GainTap {
    DelayCursor cursor;
    // Written by the tank's set-up while the kernel may read it. Relaxed suffices: the gain is
    // one self-contained value; the kernel sees the old or the new one.
    std::atomic<float> gain {1.0f};
};

}  // namespace tessivane
