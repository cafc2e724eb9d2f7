#pragma once

// What the editor suites share: the effect made as the entry makes it, with a host callback
// that records what the effect tells the host, and the headless platform under it.

#include "editor/ReverbEditor.h"
#include "plugin/EditedReverbEffect.h"
#include "plugin/Vst2EditorAdapter.h"
#include "ui/platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

using namespace tessivane;

namespace editortest {

struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    float opt;
};

// Every host callback since the last clear, in order; safe from any thread.
class HostLog {
public:
    static HostLog& get();
    void record(VstInt32 opcode, VstInt32 index, float opt);
    std::vector<HostCall> calls();
    std::vector<HostCall> callsOf(VstInt32 opcode);
    void clear();

private:
    std::mutex mutex;
    std::vector<HostCall> log;
};

// Records begin edit, automate, end edit and idle requests, then runs `onHostCall` (if set) as
// the host's answer to them.
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
extern std::function<void(AEffect* effect, const HostCall& call)> onHostCall;

// The ReverbEditor behind an effect's VST 2 editor.
ReverbEditor* reverbEditorOf(AudioEffect& effect);

// The headless platform, one effect and its AEffect; the editor opened in a headless window
// as child of `parentWindow` by open().
class EditorHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
    }
    void setParameter(VstInt32 index, float value) { aeffect->setParameter(aeffect, index, value); }
    float getParameter(VstInt32 index) { return aeffect->getParameter(aeffect, index); }
    // effEditOpen in the headless "host window", and the first paint.
    void open();
    void idle() { dispatch(effEditIdle); }
    void paint();
    // A left press at `point` (window coordinates) whose pointer then moves along `path` and is
    // released at its end: the events posted, then pumped.
    void press(UiPoint point, const std::vector<UiPoint>& path, int modifiers = 0);
    UiFrame* frame() const { return editor->getFrame(); }

    HeadlessPlatform platform;
    tessivane::EditedReverbEffect* effect = nullptr;
    AEffect* aeffect = nullptr;
    ReverbEditor* editor = nullptr;
    HeadlessWindow* window = nullptr;
    int parentWindow = 0;  // its address is the headless host window
};

} // namespace editortest
