#pragma once

// The damping screen: the decay multiplier over frequency as a stepped line, Decay Low below
// the low crossover while the Low Band is on, Decay High above the high crossover while the High
// Band is on, 1 elsewhere, filled below. The editor writes the members and marks the view dirty.
// [main-thread]

#include "editor/GraphView.h"

namespace tessivane {

class DampingView : public GraphView {
public:
    static constexpr int kPointCapacity = 32;

    DampingView(const UiRect& size, UiBitmap* background);


    float lowCrossover = 1000.0f;   // Hz
    float highCrossover = 10000.0f; // Hz
    float lowDecay = 1.0f;          // multiplier
    float highDecay = 1.0f;         // multiplier
    bool highBandOn = false;
    bool lowBandOn = false;

protected:
    void drawGraph(UiCanvas& canvas) override;

private:
    UiPoint points[kPointCapacity]{};
};

} // namespace tessivane
