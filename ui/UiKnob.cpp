#include "ui/UiKnob.h"

#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"
#include "ui/UiEditorBase.h"
#include "ui/UiModifier.h"

UiKnob::UiKnob(const UiRect& knobSize, UiControlListener* owner, int controlTag,
               UiBitmap* bitmap, UiBitmap* handle, UiPoint offset)
    : UiControl(knobSize, owner, controlTag, bitmap),
      sourceOffset(offset),
      handleColor(colorWhite),
      shadowColor(colorGrey),
      handleBitmap(handle),
      radius(static_cast<float>(knobSize.right - knobSize.left) * 0.5f)
{
    if (handleBitmap) {
        handleBitmap->retain();
        insetFromHandle();
    }
    setStartAngle(kDefaultStartAngle);
    setRangeAngle(kDefaultRangeAngle);
}

UiKnob::~UiKnob()
{
    if (handleBitmap)
        handleBitmap->release();
}

void UiKnob::insetFromHandle() noexcept
{
    inset = static_cast<int>(static_cast<float>(handleBitmap->getWidth()) * 0.5f + 2.5f);
}

void UiKnob::recomputeArc()
{
    arc = ui_geometry::makeKnobArc(arc.startAngle, arc.rangeAngle, min, max);
    setDirty(true);
}

void UiKnob::setStartAngle(float angle)
{
    arc.startAngle = angle;
    recomputeArc();
}

float UiKnob::getStartAngle() const noexcept { return arc.startAngle; }

void UiKnob::setRangeAngle(float angle)
{
    arc.rangeAngle = angle;
    recomputeArc();
}

float UiKnob::getRangeAngle() const noexcept { return arc.rangeAngle; }

void UiKnob::handlePosition(UiPoint& point) const
{
    const ui_geometry::KnobHandle p = ui_geometry::knobHandlePosition(arc, radius, inset, value);
    point.h = p.h;
    point.v = p.v;
}

float UiKnob::valueAtPoint(UiPoint point) const
{
    return ui_geometry::knobValueAtPoint(arc, radius, min, max, point.h, point.v);
}

void UiKnob::setInset(int pixels) noexcept { inset = pixels; }

void UiKnob::setShadowColor(UiColor color)
{
    shadowColor = color;
    setDirty(true);
}

void UiKnob::setHandleColor(UiColor color)
{
    handleColor = color;
    setDirty(true);
}

void UiKnob::setHandleBitmap(UiBitmap* bitmap)
{
    // Retain first: setting the bitmap the knob already holds must not free it.
    if (bitmap)
        bitmap->retain();
    if (handleBitmap)
        handleBitmap->release();
    handleBitmap = bitmap;
    if (handleBitmap)
        insetFromHandle();
}

void UiKnob::setZoomFactor(float factor) noexcept { zoomFactor = factor; }

float UiKnob::getZoomFactor() const noexcept { return zoomFactor; }

float UiKnob::linearStep(int modifiers) const noexcept
{
    const float range = max - min;
    if (modifiers & kShiftKey)
        return range / (kLinearPixelsPerRange * zoomFactor);
    return range / kLinearPixelsPerRange;
}

void UiKnob::draw(UiCanvas* canvas)
{
    drawBackground(canvas, size, sourceOffset);
    drawHandle(canvas);
    setDirty(false);
}

void UiKnob::drawHandle(UiCanvas* canvas)
{
    if (!canvas)
        return;
    UiPoint p;
    handlePosition(p);
    if (handleBitmap) {
        const int w = handleBitmap->getWidth();
        const int h = handleBitmap->getHeight();
        const int left = size.left + p.h - w / 2;
        const int top = size.top + p.v - h / 2;
        handleBitmap->drawTransparent(canvas, UiRect(left, top, left + w, top + h), UiPoint(0, 0));
        return;
    }
    // A line from the handle to the centre, with its shadow one pixel left and below.
    const int centreH = size.left + (size.right - size.left) / 2;
    const int centreV = size.top + (size.bottom - size.top) / 2;
    canvas->setStrokeColor(shadowColor);
    canvas->moveTo(UiPoint(size.left + p.h - 1, size.top + p.v));
    canvas->lineTo(UiPoint(centreH - 1, centreV));
    canvas->setStrokeColor(handleColor);
    canvas->moveTo(UiPoint(size.left + p.h, size.top + p.v - 1));
    canvas->lineTo(UiPoint(centreH, centreV - 1));
}

void UiKnob::onMouseDown(UiCanvas* canvas, UiPoint point)
{
    if (!mouseEnabled || !canvas)
        return;
    const int pressState = canvas->mouseState();
    if (!(pressState & kLeftButton))
        return;

    // Control+click alone recalls the default; with any other key held it drags.
    if (pressState == (kLeftButton | kControlKey)) {
        value = getDefaultValue();
        notifyIfDirty(canvas);
        return;
    }

    const float halfRange = (max - min) * 0.5f;
    float startValue = value;
    int lastModifiers = pressState;
    const VstInt32 knobMode = UiEditorBase::getKnobMode();
    const bool altDown = (pressState & kAltKey) != 0;
    const bool linear = knobMode == kKnobModeLinear ? !altDown : altDown;
        const UiPoint anchor = point;
    float step = linearStep(pressState);
    float lastAngleValue = linear ? 0.0f : valueAtPoint(point.offsetBy(-size.left, -size.top));

    beginEdit();
    UiPoint previous(-1, -1);
    int state = pressState;
    do {
        state = canvas->mouseState();
        if (point != previous) {
            previous = point;
            if (linear) {
                // Right and up raise the value.
                const int delta = (point.h - anchor.h) - (point.v - anchor.v);
                if (state != lastModifiers) {
                    // A new step from here on, re-anchored so that the value does not jump.
                    const float newStep = linearStep(state);
                    startValue += (step - newStep) * static_cast<float>(delta);
                    step = newStep;
                    lastModifiers = state;
                }
                value = static_cast<float>(delta) * step + startValue;
                clampValue();
            } else {
                // A turn through the dead sector sticks at the end it came from.
                const float v = valueAtPoint(point.offsetBy(-size.left, -size.top));
                value = v;
                if (lastAngleValue - v > halfRange)
                    value = max;
                else if (v - lastAngleValue > halfRange)
                    value = min;
                else
                    lastAngleValue = v;
            }
            notifyIfDirty(canvas);
        }
        canvas->cursorPosition(point);
        pumpIdle();
    } while (state & kLeftButton);
    endEdit();
}

bool UiKnob::onWheel(UiCanvas* canvas, UiPoint /*point*/, float distance)
{
    if (!mouseEnabled)
        return false;
    float increment = distance * wheelStep;
    if (canvas && (canvas->mouseState() & kShiftKey))
        increment *= kFineWheelFactor;
    value += increment;
    clampValue();
    notifyIfDirty(canvas);
    return true;
}
