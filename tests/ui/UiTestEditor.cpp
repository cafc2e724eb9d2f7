#include "tests/ui/UiTestEditor.h"

#include "ui/UiBitmap.h"

namespace uitest {

std::vector<HostCall>& hostCalls()
{
    static std::vector<HostCall> calls;
    return calls;
}

void (*onHostIdle)(AEffect* effect) = nullptr;

namespace {

VstIntPtr recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr /*value*/,
                        void* /*ptr*/, float opt)
{
    hostCalls().push_back({opcode, index, opt});
    if (opcode == audioMasterIdle && onHostIdle)
        onHostIdle(effect);
    return opcode == audioMasterVersion ? 2400 : 0;
}

} // namespace

RecordingEffect::RecordingEffect() : AudioEffectX(recordingHost, 1, kParameters) {}

void RecordingEffect::setParameter(VstInt32 index, float value)
{
    if (index >= 0 && index < kParameters)
        values[index] = value;
}

float RecordingEffect::getParameter(VstInt32 index)
{
    return index >= 0 && index < kParameters ? values[index] : 0.0f;
}

TestEditor::TestEditor(AudioEffect* owner) : UiEditorBase(owner)
{
    rect.right = kWidth;
    rect.bottom = kHeight;
}

bool TestEditor::open(void* window)
{
    close();
    UiEditorBase::open(window);
    frame = new UiFrame(UiRect(0, 0, kWidth, kHeight), window, this);
    return true;
}

void TestEditor::close()
{
    if (frame) {
        UiFrame* const closing = frame;
        frame = nullptr;
        closing->release();
    }
}

void TestEditor::controlChanged(UiCanvas* /*canvas*/, UiControl* control)
{
    changes.push_back({control->tag, control->getValue()});
    effect->setParameterAutomated(control->tag, control->getValue());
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
    hostCalls().clear();
    onHostIdle = nullptr;
    effect = new RecordingEffect;
    editor = new TestEditor(effect);
    editor->setKnobMode(kKnobModeCircular);
    record = effect->getAeffect();
    record->dispatcher(record, effEditOpen, 0, 0, &parentWindow, 0.0f);
    frame = editor->getFrame();
    window = platform.windowOf(&parentWindow);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(window, nullptr);
}

void EditorFixture::TearDown()
{
    onHostIdle = nullptr;
    if (record) {
        editor->setKnobMode(kKnobModeCircular);  // one value for the whole process
        record->dispatcher(record, effEditClose, 0, 0, nullptr, 0.0f);
        record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    }
    UiPlatform::install(nullptr);
}

void EditorFixture::paint()
{
    window->postPaint(UiRect(0, 0, TestEditor::kWidth, TestEditor::kHeight));
    window->pumpEvents();
}

void EditorFixture::press(UiPoint point, int modifiers, const std::vector<Step>& script,
                          int stepMs)
{
    const UiPoint origin = window->screenOrigin();
    std::uint32_t at = platform.peekTicks();
    platform.setPointer(point.offsetBy(origin.h, origin.v), modifiers);
    for (const Step& s : script) {
        at += static_cast<std::uint32_t>(stepMs);
        platform.addPointerState(at, s.point.offsetBy(origin.h, origin.v), s.modifiers);
    }
    const UiPoint last = script.empty() ? point : script.back().point;
    platform.addPointerState(at + static_cast<std::uint32_t>(stepMs),
                             last.offsetBy(origin.h, origin.v), 0);
    window->postButtonDown(1, point, modifiers);
    window->pumpEvents();
}

std::vector<HostCall> EditorFixture::callsOf(VstInt32 opcode) const
{
    std::vector<HostCall> out;
    for (const HostCall& c : hostCalls())
        if (c.opcode == opcode)
            out.push_back(c);
    return out;
}

std::uint32_t frameColor(int frame)
{
    return UiColor(static_cast<std::uint8_t>(10 + 20 * frame), static_cast<std::uint8_t>(200 - 9 * frame),
                   static_cast<std::uint8_t>(7 * frame))
        .pixel();
}

UiBitmap* makeStripBitmap(int width, int frameHeight, int frames)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * frameHeight * frames));
    for (int y = 0; y < frameHeight * frames; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = frameColor(y / frameHeight);
    return new UiBitmap(width, frameHeight * frames, pixels.data());
}

} // namespace uitest
