#pragma once

#include <string>
#include <vector>

// Draws an impulse response as its level in dB over time (left and right, peak per pixel
// column, -120 to 0 dB) into a PNG at `path`, written through a temporary file like the audio.
// Throws ToolError when the file cannot be written. Built only with Cairo.
void writeImpulsePlot(const std::string& path, const std::vector<float>& left,
                      const std::vector<float>& right, int sampleRate);
