/*
 * Builds a small panel with one knob and a value display, and turns what the knob reports into
 * lines on stdout. The value lives in the editor, not in the views: open() builds fresh views from
 * it and controlChanged() writes it back, so it survives a close and a new open. The time points
 * of a gesture are kept for reading after it ends.
 */
#include "tests/ui/e2e/E2eTestEditor.h"

#include "ui/UiBitmap.h"
#include "ui/UiFilmStripKnob.h"
#include "ui/UiFrame.h"
#include "ui/UiValueDisplay.h"

#include <cstdio>

namespace e2e {

TestEditor::TestEditor(float knobValue) : value(knobValue) { rect = UiRect(0, 0, kPanelWidth, kPanelHeight); }

TestEditor::~TestEditor() { close(); }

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
    knob->setValue(value);
    frame->addView(knob);

    display = new UiValueDisplay(UiRect(80, 40, 150, 60), nullptr, 0);
    display->setValue(value);
    frame->addView(display);
    return frame->hasWindow();
}

void TestEditor::close()
{
    // Both point to views in the frame, so they are cleared before it is let go.
    knob = nullptr;
    display = nullptr;
    releaseFrame();
}

void TestEditor::controlChanged(UiCanvas* /*canvas*/, UiControl* control)
{
    if (control->tag != kKnobTag)
        return;
    value = control->getValue();
    if (display)
        display->setValue(value);
    std::printf("EVENT automate %d %.6f\n", control->tag, value);
    // Flushed per line, since stdout into a pipe is block buffered and would keep a waiting reader
    // without the event.
    std::fflush(stdout);
}

void TestEditor::beginEdit(int tag)
{
    began = Clock::now();
    std::printf("EVENT beginEdit %d\n", tag);
    std::fflush(stdout);
}

void TestEditor::endEdit(int tag)
{
    ended = Clock::now();
    std::printf("EVENT endEdit %d\n", tag);
    std::fflush(stdout);
}

} // namespace e2e
