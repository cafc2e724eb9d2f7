/*
 * Runs a four-parameter effect whose editor shows one of the parameters on a knob and a display.
 * The effect holds the values: open() reads the knob's value from it, and a turn of the knob goes
 * through controlChanged() to the effect. TestEffect::setParameter() stores a value first and then
 * passes it to the editor, which updates both views if it is open. While the editor is closed the
 * value is only stored, and the next open() shows it.
 */
#include "tests/ui/e2e/E2eTestEffect.h"

#include "ui/UiBitmap.h"
#include "ui/UiFilmStripKnob.h"
#include "ui/UiFrame.h"
#include "ui/UiValueDisplay.h"

namespace e2e {

TestEditor::TestEditor(AudioEffect* owner) : UiEditorBase(owner)
{
    rect.left = 0;
    rect.top = 0;
    rect.right = kPanelWidth;
    rect.bottom = kPanelHeight;
}

bool TestEditor::open(void* window)
{
    close();  // hosts that open again without closing
    UiEditorBase::open(window);
    frame = new UiFrame(UiRect(0, 0, kPanelWidth, kPanelHeight), window, this);

    UiBitmap* panel = new UiBitmap(kPanelBitmap);
    frame->setBackground(panel);
    panel->release();

    UiBitmap* strip = new UiBitmap(kStripBitmap);
    knob = new UiFilmStripKnob(
        UiRect(kKnobLeft, kKnobTop, kKnobLeft + kKnobPixels, kKnobTop + kKnobPixels), this,
        kKnobTag, kStripFrames, kKnobPixels, strip, UiPoint(0, 0));
    strip->release();
    knob->setValue(effect->getParameter(kKnobTag));
    frame->addView(knob);

    display = new UiValueDisplay(UiRect(80, 40, 150, 60), nullptr, 0);
    display->setValue(effect->getParameter(kKnobTag));
    frame->addView(display);
    return true;
}

void TestEditor::close()
{
    if (frame) {
        // The members are cleared before the release, so a setParameter() made while the frame is
        // torn down finds no frame and touches no view.
        UiFrame* const closing = frame;
        frame = nullptr;
        knob = nullptr;
        display = nullptr;
        closing->release();
    }
    UiEditorBase::close();
}

void TestEditor::setParameter(VstInt32 index, float value)
{
    UiEditorBase::setParameter(index, value);
    // The views exist only while the frame does, so testing the frame covers both pointers.
    if (index != kKnobTag || !frame)
        return;
    knob->setValue(value);
    display->setValue(value);
}

void TestEditor::controlChanged(UiCanvas* /*canvas*/, UiControl* control)
{
    if (control->tag >= 0 && control->tag < kParameterCount)
        effect->setParameterAutomated(control->tag, control->getValue());
}

TestEffect::TestEffect(audioMasterCallback host) : AudioEffectX(host, 1, kParameterCount)
{
    setUniqueID(0x54737445);  // "TstE"
    setNumInputs(2);
    setNumOutputs(2);
    new TestEditor(this);  // registers itself; the effect owns it
}

void TestEffect::setParameter(VstInt32 index, float value)
{
    if (index < 0 || index >= kParameterCount)
        return;
    values[index] = value;
    if (editor)
        static_cast<TestEditor*>(editor)->setParameter(index, value);
}

float TestEffect::getParameter(VstInt32 index)
{
    return index >= 0 && index < kParameterCount ? values[index] : 0.0f;
}

} // namespace e2e
