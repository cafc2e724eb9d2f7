#pragma once

// A view that carries one value (normally 0 to 1), its range, default and wheel step, a tag
// naming the parameter it stands for, and the background bitmap it draws itself from. A control
// is dirty exactly when its value differs from the value it last drew, or when forced.
//
// A control that follows the pointer after a press (a drag) is a state between events, never a
// loop: it asks its frame to track it, sends begin edit, and then takes each pointer event the
// frame hands it until one ends the drag with the end edit. [main-thread]

#include "ui/UiView.h"

namespace tessivane {

class UiBitmap;
class UiControlListener;

class UiControl : public UiView {
public:
    // Retains `background` (may be null).
    UiControl(const UiRect& size, UiControlListener* listener, int tag, UiBitmap* background);
    ~UiControl() override; // releases the background

    void draw(UiCanvas* canvas) override = 0;
    bool isDirty() const noexcept override;
    // True forces one redraw whatever the value; false records the value as drawn.
    void setDirty(bool flag) noexcept override;

    // Neither clamps nor notifies anybody.
    virtual void setValue(float newValue) noexcept;
    virtual float getValue() const noexcept;
    virtual void setMin(float newMin) noexcept;
    virtual float getMin() const noexcept;
    virtual void setMax(float newMax) noexcept;
    virtual float getMax() const noexcept;
    virtual void setDrawnValue(float newValue) noexcept;
    virtual float getDrawnValue() const noexcept;
    virtual void setDefaultValue(float newValue) noexcept;
    virtual float getDefaultValue() const noexcept;
    virtual void setTag(int newTag) noexcept;
    virtual void setBackground(UiBitmap* bitmap);
    virtual UiBitmap* getBackground() const noexcept;
    virtual void setWheelStep(float step) noexcept;
    virtual float getWheelStep() const noexcept;
    // Holds the value inside [min, max].
    virtual void clampValue() noexcept;

    // ---- Drags
    // The pointer moved, or a button or key changed, while the control follows it: one step of
    // the drag, which may end it.
    virtual void onDragEvent(UiCanvas* canvas, UiPoint point, int modifiers);
    // Whether the drag goes on while `modifiers` are held (read between events).
    virtual bool dragContinues(int modifiers) const noexcept;
    // Ends the drag with no further step (no release came, the window went, the editor closed).
    virtual void cancelDrag();
    // Whether the control's frame is following a drag of it.
    bool isDragged() const noexcept;

    int getTag() const noexcept { return tag; }
    UiControlListener* getListener() const noexcept { return listener; }

    // Read directly by listeners, as the editor's parameter sync does.
    int tag;

protected:
    // Draws the background part `source` into `size`, leaving out (255, 255, 255) when the view
    // is transparent. Nothing without a background.
    void drawBackground(UiCanvas* canvas, const UiRect& where, UiPoint source);
    // Tells the listener when the value changed since the last draw.
    void notifyIfDirty(UiCanvas* canvas);
    // The frame's begin / end edit around a drag.
    void beginEdit();
    void endEdit();
    // A press starts a drag: the frame tracks the control, then the host hears begin edit.
    // False when the drag is already over again (the host closed the editor in answer, which
    // ended it with its end edit) or when there is no frame to follow it.
    bool startDrag();
    // The drag's end: the frame stops tracking, then the host hears end edit. Nothing when the
    // control is not being dragged.
    void finishDrag();

    UiControlListener* listener;
    float drawnValue = 1.0f;
    float defaultValue = 0.5f;
    float value = 0.0f;
    float min = 0.0f;
    float max = 1.0f;
    float wheelStep = 0.1f;
    UiBitmap* background = nullptr;
};

} // namespace tessivane
