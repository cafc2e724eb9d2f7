#pragma once

#include "analysis/ResponseAnalysis.h"
#include "analysis/Signal.h"

#include <string>

namespace tessivane {

class OutputFile;

// Draws what `tessivane analyze` measured into one PNG in `file`: the energy decay curve of
// each octave band, the magnitude response, and a spectrogram of the response, with axes at
// round values. The caller commits the file; throws ToolError when it cannot be written.
// Built only with Cairo.
void writeAnalysisPlot(OutputFile& file, const std::string& title, const Signal& left,
                       const Signal& right, const ResponseAnalysis& analysis);

} // namespace tessivane
