#pragma once

// A knob: turns mouse drags and wheel turns into values, by the angle of the cursor around its
// centre (circular) or by linear movement, as the host's knob mode and the Alt key choose.
// Shift fine-tunes, Control+click recalls the default. A drag is state kept between the pointer
// events its frame hands on: the press point is its first step, each later event one more, and
// the left button's release its end. [main-thread]

#include "ui/UiColor.h"
#include "ui/UiControl.h"
#include "ui/UiControlGeometry.h"

namespace tessivane {

class UiKnob : public UiControl {
public:
    // The default arc runs clockwise from the lower left (225 degrees) over the top to the
    // lower right (-45 degrees); the quarter at the bottom is dead.
    static constexpr float kDefaultStartAngle = 3.9269907f;  // 5 pi / 4
    static constexpr float kDefaultRangeAngle = -4.712389f;  // -3 pi / 2
    static constexpr float kDefaultZoomFactor = 1.5f;
    // Pixels of linear movement over the whole range, before fine-tuning.
    static constexpr float kLinearPixelsPerRange = 200.0f;
    // The wheel's step is multiplied by this while Shift is held.
    static constexpr float kFineWheelFactor = 0.1f;

    // Retains `background` and `handleBitmap` (either may be null).
    UiKnob(const UiRect& size, UiControlListener* listener, int tag, UiBitmap* background,
           UiBitmap* handleBitmap, UiPoint sourceOffset);
    ~UiKnob() override; // releases the handle bitmap

    void draw(UiCanvas* canvas) override;
    void onMouseDown(UiCanvas* canvas, UiPoint point) override;
    bool onWheel(UiCanvas* canvas, UiPoint point, float distance) override;
    void onDragEvent(UiCanvas* canvas, UiPoint point, int modifiers) override;
    // While the left button is held.
    bool dragContinues(int modifiers) const noexcept override;

    virtual void drawHandle(UiCanvas* canvas);
    virtual void setStartAngle(float angle);
    virtual float getStartAngle() const noexcept;
    virtual void setRangeAngle(float angle);
    virtual float getRangeAngle() const noexcept;
    // The handle's point for the current value, relative to the knob's top-left corner.
    virtual void handlePosition(UiPoint& point) const;
    // The value under `point`, given relative to the knob's top-left corner.
    virtual float valueAtPoint(UiPoint point) const;
    virtual void setInset(int pixels) noexcept;
    virtual void setShadowColor(UiColor color);
    virtual void setHandleColor(UiColor color);
    virtual void setHandleBitmap(UiBitmap* bitmap);
    virtual void setZoomFactor(float factor) noexcept;
    virtual float getZoomFactor() const noexcept;

    int getInset() const noexcept { return inset; }

protected:
    // The linear step per pixel for the modifier state `modifiers`.
    float linearStep(int modifiers) const noexcept;
    void insetFromHandle() noexcept;
    void recomputeArc();

    // What a drag carries from one event to the next.
    struct Drag {
        bool linear = false;
        float halfRange = 0.0f;
        float startValue = 0.0f;   // linear: the value at the anchor for the current step
        float step = 0.0f;         // linear: value per pixel
        int lastModifiers = 0;     // linear: the state the step was chosen for
        UiPoint anchor;            // linear: the press point
        float lastAngleValue = 0;  // circular: the last value not taken in the dead sector
        UiPoint previous;          // the last point handled
    };

    UiPoint sourceOffset;
    UiColor handleColor;
    UiColor shadowColor;
    UiBitmap* handleBitmap = nullptr;
    int inset = 3;
    ui_geometry::KnobArc arc;  // start, range and the angles derived from them
    float radius;
    float zoomFactor = kDefaultZoomFactor;
    Drag drag;
};

} // namespace tessivane
