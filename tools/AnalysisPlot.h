#pragma once

#include "analysis/ResponseAnalysis.h"
#include "analysis/Signal.h"

#include <string>

// Draws what `tessivane analyze` measured into one PNG at `path`: the energy decay curve of
// each octave band, the magnitude response, and a spectrogram of the response, with axes at
// round values. Written through a temporary file; throws ToolError when it cannot be written.
// Built only with Cairo.
void writeAnalysisPlot(const std::string& path, const std::string& title, const Signal& left,
                       const Signal& right, const ResponseAnalysis& analysis);
