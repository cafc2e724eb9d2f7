#pragma once

// The equaliser screen: a stylised curve of the low and high shelf (centre in Hz, gain in dB)
// over ten octaves and 36 dB, filled below, with a dotted 0 dB line and a marker at each shelf's
// centre. A picture of the settings, not the filters' exact response. [main-thread]

#include "editor/GraphView.h"

#include <memory>

namespace tessivane {

class EqCurveView : public GraphView {
public:
    // Allocates the point buffer once.
    EqCurveView(const UiRect& size, UiBitmap* background);


    // Each marks the view dirty only when the value changes.
    void setLowFreq(float hz) noexcept;
    void setLowGain(float dB) noexcept;
    void setHighFreq(float hz) noexcept;
    void setHighGain(float dB) noexcept;

    float getLowFreq() const noexcept { return lowFreq; }
    float getLowGain() const noexcept { return lowGain; }
    float getHighFreq() const noexcept { return highFreq; }
    float getHighGain() const noexcept { return highGain; }

    // One shelf's share of the gain at axis position x (0..1), centre `centre` on that axis.
    static double lowShelf(double x, double centre, double gain) noexcept;
    static double highShelf(double x, double centre, double gain) noexcept;

protected:
    void drawGraph(UiCanvas& canvas) override;

private:
    static void store(float& member, float value, EqCurveView& view) noexcept;

    float lowFreq = 1000.0f;
    float lowGain = 0.0f;
    float highFreq = 10000.0f;
    float highGain = 0.0f;
    std::unique_ptr<UiPoint[]> points;  // one per column, plus the polygon's closing points
};

} // namespace tessivane
