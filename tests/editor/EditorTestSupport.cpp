/*
 * Runs an effect against a fake VST host and a headless window system. Calls from the effect reach
 * the host callback, which records automation, edit and idle calls in one process-wide log and
 * then passes them to an optional hook. The fixture's set-up installs the platform and creates the
 * effect; open must come before paint or press, which use the window it finds.
 */
#include "tests/editor/EditorTestSupport.h"

#include "ui/UiFrame.h"
#include "ui/UiModifier.h"

using namespace tessivane;

namespace editortest {

HostLog& HostLog::get()
{
    static HostLog instance;
    return instance;
}

void HostLog::record(VstInt32 opcode, VstInt32 index, float opt)
{
    std::lock_guard<std::mutex> hold(mutex);
    log.push_back({opcode, index, opt});
}

// Returns a copy, so the caller can walk it without the lock while other calls are recorded.
std::vector<HostCall> HostLog::calls()
{
    std::lock_guard<std::mutex> hold(mutex);
    return log;
}

std::vector<HostCall> HostLog::callsOf(VstInt32 opcode)
{
    std::lock_guard<std::mutex> hold(mutex);
    std::vector<HostCall> out;
    for (const HostCall& c : log)
        if (c.opcode == opcode)
            out.push_back(c);
    return out;
}

void HostLog::clear()
{
    std::lock_guard<std::mutex> hold(mutex);
    log.clear();
}

std::function<void(AEffect* effect, const HostCall& call)> onHostCall;

VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr /*value*/, void* /*ptr*/,
                       float opt)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit ||
        opcode == audioMasterIdle) {
        HostLog::get().record(opcode, index, opt);
        // The log's lock is already released here, so the hook may read or clear the log without
        // deadlocking.
        if (onHostCall)
            onHostCall(effect, {opcode, index, opt});
    }
    return 0;
}

void EditorHost::SetUp()
{
    UiPlatform::install(&platform);
    HostLog::get().clear();
    effect = new tessivane::EditedReverbEffect(&hostCallback);
    aeffect = effect->getAeffect();
    editor = reverbEditorOf(*effect);
    ASSERT_NE(editor, nullptr);
}

void EditorHost::TearDown()
{
    // Cleared first, so that closing below cannot call a hook whose captures ended with the test
    // body.
    onHostCall = nullptr;
    if (aeffect) {
        UiEditorBase::setKnobMode(kUiKnobModeCircular);  // one value for the whole process
        dispatch(effEditClose);
        dispatch(effClose);
    }
    UiPlatform::install(nullptr);
}

void EditorHost::open()
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, &parentWindow), 1);
    window = platform.windowOf(&parentWindow);
    ASSERT_NE(window, nullptr);
    paint();
}

void EditorHost::paint()
{
    window->postPaint(UiRect(0, 0, 633, 291));
    window->pumpEvents();
}

// With an empty path this is a click: the release lands on the press point.
void EditorHost::press(UiPoint point, const std::vector<UiPoint>& path, int modifiers)
{
    window->postButtonDown(1, point, kLeftButton | modifiers);
    for (const UiPoint& p : path)
        window->postMotion(p, kLeftButton | modifiers);
    window->postButtonUp(1, path.empty() ? point : path.back(), 0);
    window->pumpEvents();
}

ReverbEditor* reverbEditorOf(AudioEffect& effect)
{
    // Unchecked casts: the effect's editor must be this adapter around a ReverbEditor, or null.
    auto* adapter = static_cast<tessivane::Vst2EditorAdapter*>(effect.getEditor());
    return adapter ? static_cast<ReverbEditor*>(&adapter->editor()) : nullptr;
}

} // namespace editortest
