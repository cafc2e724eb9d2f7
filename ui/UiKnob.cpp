/*
 * Turns presses, drags and wheel turns into a control value and draws a handle at the matching
 * place on an arc. A press records the drag's starting state and runs the first step itself; later
 * pointer events go through the same step until the left button is up. A drag is either linear,
 * measured from the press point, or angular, read from the pointer's place around the knob. The
 * arc functions work relative to the knob's top left corner, events and drawing in the frame's
 * coordinates.
 */
#include "ui/UiKnob.h"

#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"
#include "ui/UiEditorBase.h"
#include "ui/UiModifier.h"

namespace tessivane {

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
    // Half the handle's width plus 2.5, cut to a whole number: widths 9 and 10 both give 7.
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
    // Null is accepted: drawHandle then draws a line instead, and inset keeps its last value.
    handleBitmap = bitmap;
    if (handleBitmap)
        insetFromHandle();
}

void UiKnob::setZoomFactor(float factor) noexcept { zoomFactor = factor; }

float UiKnob::getZoomFactor() const noexcept { return zoomFactor; }

float UiKnob::linearStep(int modifiers) const noexcept
{
    const float range = max - min;
    // Shift divides the step by zoomFactor, so a factor of 10 needs ten times the travel for the
    // same change.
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
        // Returns before any drag state is set, so this press starts no drag.
        value = getDefaultValue();
        notifyIfDirty(canvas);
        return;
    }

    const int knobMode = UiEditorBase::getKnobMode();
    const bool altDown = (pressState & kAltKey) != 0;
    // Alt swaps to the other kind of drag; the choice holds for the whole gesture, even if Alt is
    // let go.
    drag.linear = knobMode == kUiKnobModeLinear ? !altDown : altDown;
    drag.halfRange = (max - min) * 0.5f;
    drag.startValue = value;
    drag.lastModifiers = pressState;
    drag.anchor = point;
    drag.step = linearStep(pressState);
    drag.lastAngleValue = drag.linear ? 0.0f : valueAtPoint(point.offsetBy(-size.left, -size.top));
    // Differs from any press point inside the panel, so the first step is not skipped as a repeat.
    drag.previous = UiPoint(-1, -1);

    // Without a frame there is nothing to follow: the press is the whole gesture.
    if (frame && !startDrag())
        return;
    onDragEvent(canvas, point, pressState);
}

void UiKnob::onDragEvent(UiCanvas* canvas, UiPoint point, int state)
{
    // A repeated point leaves the value alone, so a modifier change without movement takes effect
    // at the next move; the button test below still runs.
    if (point != drag.previous) {
        drag.previous = point;
        if (drag.linear) {
            // Right and up raise the value.
            const int delta = (point.h - drag.anchor.h) - (point.v - drag.anchor.v);
            if (state != drag.lastModifiers) {
                // A new step from here on, re-anchored so that the value does not jump.
                const float newStep = linearStep(state);
                // With delta 40 and the step going from 0.005 to 0.001, startValue rises by 0.16;
                // 40 * 0.001 + 0.16 is the same 0.2 as before.
                drag.startValue += (drag.step - newStep) * static_cast<float>(delta);
                drag.step = newStep;
                drag.lastModifiers = state;
            }
            value = static_cast<float>(delta) * drag.step + drag.startValue;
            // Only value is clamped, not startValue: a pointer dragged past the end must come back
            // the same distance before the value moves again.
            clampValue();
        } else {
            // A turn through the dead sector sticks at the end it came from.
            const float v = valueAtPoint(point.offsetBy(-size.left, -size.top));
            value = v;
            // With range 0 to 1, a jump from 0.9 to 0.1 is a fall of 0.8, more than half the
            // range, so the value becomes max. lastAngleValue stays 0.9, which holds the value
            // there until the pointer returns to that side.
            if (drag.lastAngleValue - v > drag.halfRange)
                value = max;
            else if (v - drag.lastAngleValue > drag.halfRange)
                value = min;
            else
                drag.lastAngleValue = v;
        }
        notifyIfDirty(canvas);
        // A host that closed the editor in answer has ended the drag already.
        if (frame && !isDragged())
            return;
    }
    if (!(state & kLeftButton))
        finishDrag();
}

bool UiKnob::dragContinues(int modifiers) const noexcept { return (modifiers & kLeftButton) != 0; }

bool UiKnob::onWheel(UiCanvas* canvas, UiPoint /*point*/, float distance)
{
    if (!mouseEnabled)
        return false;
    float increment = distance * wheelStep;
    // Without a canvas the modifiers cannot be read, so the full step applies.
    if (canvas && (canvas->mouseState() & kShiftKey))
        increment *= kFineWheelFactor;
    value += increment;
    clampValue();
    notifyIfDirty(canvas);
    return true;
}

} // namespace tessivane
