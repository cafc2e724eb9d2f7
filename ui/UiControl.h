#pragma once

// A view that carries one value (normally 0 to 1), its range, default and wheel step, a tag
// naming the parameter it stands for, and the background bitmap it draws itself from. A control
// is dirty exactly when its value differs from the value it last drew, or when forced.
// [editor thread]

#include "ui/UiView.h"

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

    // The frame's editor's idle pump, while the control follows a drag.
    virtual void pumpIdle();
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

    UiControlListener* listener;
    float drawnValue = 1.0f;
    float defaultValue = 0.5f;
    float value = 0.0f;
    float min = 0.0f;
    float max = 1.0f;
    float wheelStep = 0.1f;
    UiBitmap* background = nullptr;
};
