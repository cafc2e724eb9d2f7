#pragma once

namespace tessivane {

// Told of every change a user makes to a control (the editor). Changes made through setValue
// tell nobody. [main-thread]

class UiCanvas;
class UiControl;

class UiControlListener {
public:
    virtual ~UiControlListener() = default;
    // Called after the user changed `control`'s value; `canvas` may be null.
    virtual void controlChanged(UiCanvas* canvas, UiControl* control) = 0;
};

} // namespace tessivane
