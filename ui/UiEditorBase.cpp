#include "ui/UiEditorBase.h"

#include "vst2/AudioEffect.h"
#include "ui/UiFrame.h"
#include "ui/platform/UiPlatform.h"

UiEditorBase::UiEditorBase(AudioEffect* owner) : AEffEditor(owner), lastIdleTick(UiPlatform::get().ticks())
{
}

UiEditorBase::~UiEditorBase()
{
    // A host that closes the effect with the editor still open (no effEditClose) must not
    // leave the frame and its window behind.
    if (frame) {
        UiFrame* const open = frame;
        frame = nullptr;
        open->release();
    }
}

bool UiEditorBase::getRect(ERect** where)
{
    *where = &rect;
    return true;
}

bool UiEditorBase::open(void* window)
{
    postUpdate();
    systemWindow = window;
    return false;
}

void UiEditorBase::close() {}

void UiEditorBase::idle()
{
    if (inIdlePump)
        return;
    if (updateFlag.exchange(0, std::memory_order_relaxed) != 0)
        update();
    if (frame)
        frame->idle();
}

void UiEditorBase::update() {}

void UiEditorBase::postUpdate() { updateFlag.store(1, std::memory_order_relaxed); }

VstInt32 UiEditorBase::onKeyDown(VstKeyCode& /*key*/) { return -1; }

VstInt32 UiEditorBase::onKeyUp(VstKeyCode& /*key*/) { return -1; }

bool UiEditorBase::setKnobMode(VstInt32 mode) noexcept { return AEffEditor::setKnobMode(mode); }

bool UiEditorBase::onWheel(float distance)
{
    return frame ? frame->onWheel(nullptr, UiPoint(0, 0), distance) : false;
}

void UiEditorBase::setParameter(VstInt32 /*index*/, float /*value*/) { postUpdate(); }

void UiEditorBase::redrawAll(const ERect* /*rect*/)
{
    if (frame)
        frame->drawViewNow(nullptr);
}

void UiEditorBase::idlePump()
{
    // Unsigned arithmetic throughout, so the tick counter may wrap.
    const bool wasTracking = inTracking;
    inTracking = true;
    std::uint32_t now = UiPlatform::get().ticks();
    idle();
    if (now < lastIdleTick + kPumpSleepBelowMs) {
        UiPlatform::get().sleep(kPumpSleepMs);
        now += kPumpSleepMs;
        if (now < lastIdleTick + kPumpHostMs) {
            inTracking = wasTracking;
            return;
        }
    }
    if (frame)
        frame->takePendingPaint();
    lastIdleTick = now;
    inIdlePump = true;
    if (effect)
        effect->masterIdle();
    inIdlePump = false;
    inTracking = wasTracking;
}

void UiEditorBase::beginEdit(int tag)
{
    if (effect && effect->getAudioMaster())
        effect->getAudioMaster()(effect->getAeffect(), audioMasterBeginEdit, tag, 0, nullptr, 0.0f);
}

void UiEditorBase::endEdit(int tag)
{
    if (effect && effect->getAudioMaster())
        effect->getAudioMaster()(effect->getAeffect(), audioMasterEndEdit, tag, 0, nullptr, 0.0f);
}
