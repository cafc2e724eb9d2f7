#pragma once

// The time-response screen: over the first 400 ms, a bar for the direct sound at time 0 and,
// after the pre-delay, a reverb envelope that rises in 10 ms to the wet level and falls in a
// straight line to silence at the end of the decay. Mix sets the two heights, density the
// brightness of the envelope. The editor writes the members and marks the view dirty.
// [main-thread]

#include "editor/GraphView.h"

namespace tessivane {

class DecayResponseView : public GraphView {
public:
    static constexpr int kPointCapacity = 32;

    DecayResponseView(const UiRect& size, UiBitmap* background);


    float predelay = 20.0f;    // ms
    float decayTime = 500.0f;  // ms
    float quality = 0.2f;      // normalised; stored, not drawn
    float density = 0.8f;      // normalised
    float mix = 0.5f;          // normalised

protected:
    void drawGraph(UiCanvas& canvas) override;

private:
    UiPoint points[kPointCapacity]{};
};

} // namespace tessivane
