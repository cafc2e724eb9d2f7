#pragma once

#include <vector>

namespace tessivane {

// One channel of audio for measuring, in double precision: the measurements sum long runs of
// squared samples, where single precision would lose the late decay.
using Signal = std::vector<double>;

} // namespace tessivane
