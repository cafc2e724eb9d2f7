#pragma once

#include <vector>

namespace tessivane {

class OutputFile;

// Draws an impulse response as its level in dB over time (left and right, peak per pixel
// column, -120 to 0 dB) as a PNG into `file` (the caller commits it). Throws ToolError when the
// file cannot be written. Built only with Cairo.
void writeImpulsePlot(OutputFile& file, const std::vector<float>& left,
                      const std::vector<float>& right, int sampleRate);

} // namespace tessivane
