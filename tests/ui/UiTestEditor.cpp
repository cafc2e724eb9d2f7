/*
 * Opens an editor whose frame lives in a headless window, and turns posted paint and pointer
 * events into recorded calls that tests read back. SetUp installs the platform before it makes the
 * editor, because opening one has to find a platform window; TearDown deletes the editor before it
 * takes the platform away. Control callbacks append to the editor's lists and then run the hook,
 * while probe views count what reaches them and may write their names to a log shared with other
 * views, which shows the order between them.
 */
#include "tests/ui/UiTestEditor.h"

#include "ui/UiBitmap.h"

using namespace tessivane;

namespace uitest {

TestEditor::TestEditor() { rect = UiRect(0, 0, kWidth, kHeight); }

TestEditor::~TestEditor() { close(); }

bool TestEditor::open(void* window)
{
    // A frame left from an earlier open is released here, before the pointer to it is overwritten
    // below.
    close();
    UiEditorBase::open(window);
    frame = new UiFrame(UiRect(0, 0, kWidth, kHeight), window, this);
    return true;
}

void TestEditor::close() { releaseFrame(); }

void TestEditor::controlChanged(UiCanvas* /*canvas*/, UiControl* control)
{
    changes.push_back({control->tag, control->getValue()});
    // A tag outside 0..15 is still recorded in both lists; it only has no slot in the array.
    if (control->tag >= 0 && control->tag < kParameters)
        values[control->tag] = control->getValue();
    calls.push_back({kChanged, control->tag, control->getValue()});
    if (onCall)
        onCall(calls.back());
}

void TestEditor::beginEdit(int tag)
{
    calls.push_back({kBeginEdit, tag, 0.0f});
    if (onCall)
        onCall(calls.back());
}

void TestEditor::endEdit(int tag)
{
    calls.push_back({kEndEdit, tag, 0.0f});
    if (onCall)
        onCall(calls.back());
}

ProbeView::ProbeView(const UiRect& viewSize, std::vector<std::string>* sharedLog,
                     std::string viewName)
    : UiView(viewSize), log(sharedLog), name(std::move(viewName))
{
}

void ProbeView::draw(UiCanvas* /*canvas*/)
{
    ++draws;
    if (log)
        log->push_back("draw " + name);
}

void ProbeView::onMouseDown(UiCanvas* /*canvas*/, UiPoint point)
{
    ++presses;
    lastPoint = point;
    if (log)
        log->push_back("press " + name);
}

bool ProbeView::onDrop(const char* const* items, int count, UiDropKind kind, UiPoint point)
{
    ++drops;
    lastPoint = point;
    lastKind = kind;
    lastCount = count;
    dropped.clear();
    // For text, count is the length of the single string, not a number of items, so looping up to
    // it would read past the array.
    const int n = kind == UiDropKind::Text ? 1 : count;
    for (int i = 0; i < n; ++i)
        dropped.emplace_back(items[i]);
    if (log)
        log->push_back("drop " + name);
    return acceptDrops;
}

bool ProbeView::onWheel(UiCanvas* /*canvas*/, UiPoint point, float /*distance*/)
{
    ++wheels;
    lastPoint = point;
    if (log)
        log->push_back("wheel " + name);
    return true;
}

void ProbeView::loseFocus(UiCanvas* /*canvas*/) { ++focusLosses; }

void EditorFixture::SetUp()
{
    UiPlatform::install(&platform);
    UiEditorBase::setKnobMode(kUiKnobModeCircular);
    editor = new TestEditor;
    ASSERT_TRUE(editor->open(&parentWindow));
    frame = editor->getFrame();
    window = platform.windowOf(&parentWindow);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(window, nullptr);
}

void EditorFixture::TearDown()
{
    UiEditorBase::setKnobMode(kUiKnobModeCircular);  // one value for the whole process
    delete editor;
    editor = nullptr;
    UiPlatform::install(nullptr);
}

void EditorFixture::paint()
{
    window->postPaint(UiRect(0, 0, TestEditor::kWidth, TestEditor::kHeight));
    window->pumpEvents();
}

void EditorFixture::press(UiPoint point, int modifiers, const std::vector<Step>& script)
{
    window->postButtonDown(1, point, modifiers);
    for (const Step& s : script)
        window->postMotion(s.point, s.modifiers);
    // An empty script releases where the press was. Nothing is dispatched before the pump, so the
    // window finds the whole gesture queued.
    window->postButtonUp(1, script.empty() ? point : script.back().point, 0);
    window->pumpEvents();
}

std::vector<HostCall> EditorFixture::callsOf(CallKind opcode) const
{
    std::vector<HostCall> out;
    for (const HostCall& c : editor->calls)
        if (c.opcode == opcode)
            out.push_back(c);
    return out;
}

std::uint32_t frameColor(int frame)
{
    // Frame 10 gives (210, 110, 70). Neighbouring frames differ in all three channels, and red
    // fits its byte up to frame 12, which gives 250.
    return UiColor(static_cast<std::uint8_t>(10 + 20 * frame), static_cast<std::uint8_t>(200 - 9 * frame),
                   static_cast<std::uint8_t>(7 * frame))
        .pixel();
}

UiBitmap* makeStripBitmap(int width, int frameHeight, int frames)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * frameHeight * frames));
    // The row alone picks the colour: with a frame height of 40, rows 0 to 39 belong to frame 0
    // and rows 40 to 79 to frame 1.
    for (int y = 0; y < frameHeight * frames; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = frameColor(y / frameHeight);
    return new UiBitmap(width, frameHeight * frames, pixels.data());
}

} // namespace uitest
