#include "vst3/ReverbVst3View.h"

#include "ui/UiEditorBase.h"
#include "ui/UiFrame.h"
#include "ui/UiScale.h"
#include "ui/platform/UiPlatform.h"
#include "vst3/EditorView.h"
#include "vst3/ReverbVst3Plugin.h"

#include <cstring>
#include <new>

namespace tessivane::vst3face {

using namespace vst3;

namespace {

// Whether a host has set the knob mode: until one does, knobs follow the mouse linearly, as
// VST 3 hosts expect (Ardour sets 2 itself; Qtractor never sets one).
std::atomic<bool> hostKnobMode{false};

bool isX11(FIDString type) noexcept
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0;
}

} // namespace

// ---- The tables -----------------------------------------------------------------------------

struct ViewTables {
    template <class Interface>
    static ReverbVst3View& self(Interface* face) noexcept
    {
        return *reinterpret_cast<ReverbVst3View::Face*>(face)->owner;
    }

    static tresult queryInterface(FUnknown* f, const TUID iid, void** object) { return self(f).queryInterface(iid, object); }
    static uint32 addRef(FUnknown* f) { return self(f).addRef(); }
    static uint32 release(FUnknown* f) { return self(f).release(); }
    static constexpr FUnknownVtbl kUnknown{queryInterface, addRef, release};

    // IPlugView
    static tresult isPlatformTypeSupported(IPlugView*, FIDString type) { return isX11(type) ? kResultTrue : kResultFalse; }
    static tresult attached(IPlugView* f, void* parent, FIDString type) { return self(f).attached(parent, type); }
    static tresult removed(IPlugView* f) { return self(f).removed(); }
    // Ardour sends -1 for either direction: the wheel is read from our own window's events.
    static tresult onWheel(IPlugView*, float) { return kResultFalse; }
    // Keys reach the host: our window never takes the keyboard.
    static tresult onKeyDown(IPlugView*, char16, int16, int16) { return kResultFalse; }
    static tresult onKeyUp(IPlugView*, char16, int16, int16) { return kResultFalse; }
    static tresult getSize(IPlugView* f, ViewRect* size) { return self(f).getSize(size); }
    // The panel has one size; the host's resizing changes nothing.
    static tresult onSize(IPlugView*, ViewRect* size) { return size ? kResultOk : kInvalidArgument; }
    static tresult onFocus(IPlugView*, TBool) { return kResultOk; }
    static tresult setFrame(IPlugView* f, IPlugFrame* frame) { return self(f).setFrame(frame); }
    static tresult canResize(IPlugView*) { return kResultFalse; }
    static tresult checkSizeConstraint(IPlugView* f, ViewRect* rect) { return self(f).checkSizeConstraint(rect); }
    static constexpr IPlugViewVtbl kView{kUnknown, isPlatformTypeSupported, attached, removed, onWheel, onKeyDown,
                                         onKeyUp,  getSize,                 onSize,   onFocus, setFrame,  canResize,
                                         checkSizeConstraint};

    // IPlugViewContentScaleSupport: Ardour sends its GUI scale once, before getSize.
    static tresult setContentScaleFactor(IPlugViewContentScaleSupport* f, float factor)
    {
        return self(f).setContentScaleFactor(factor);
    }
    static constexpr IPlugViewContentScaleSupportVtbl kScale{kUnknown, setContentScaleFactor};

    // ITimerHandler
    static void onTimer(ITimerHandler* f) { self(f).onTimer(); }
    static constexpr ITimerHandlerVtbl kTimer{kUnknown, onTimer};
};

// ---- Life -----------------------------------------------------------------------------------

IPlugView* ReverbVst3View::create(ReverbVst3Plugin& plugin)
{
    auto* made = new ReverbVst3View(plugin);
    return reinterpret_cast<IPlugView*>(&made->view);
}

ReverbVst3View::ReverbVst3View(ReverbVst3Plugin& owner)
    : view{&ViewTables::kView, this},
      scale{&ViewTables::kScale, this},
      timer{&ViewTables::kTimer, this},
      plugin(owner),
      controller(owner),
      editor(std::make_unique<ReverbEditor>(controller))
{
    if (!hostKnobMode.load(std::memory_order_relaxed))
        UiEditorBase::setKnobMode(kUiKnobModeLinear);
    controller.showOn(editor.get());
    plugin.addRef();
}

ReverbVst3View::~ReverbVst3View()
{
    // A host that released the view without removed() first.
    detach();
    controller.showOn(nullptr);
    editor.reset();
    plugin.release();
}

tresult ReverbVst3View::queryInterface(const TUID iid, void** object) noexcept
{
    if (!object)
        return kInvalidArgument;
    Face* face = nullptr;
    if (kFUnknownIid.matches(iid) || kIPlugViewIid.matches(iid))
        face = &view;
    else if (kIPlugViewContentScaleSupportIid.matches(iid))
        face = &scale;
    else if (kITimerHandlerIid.matches(iid))
        face = &timer;
    if (!face) {
        *object = nullptr;
        return kNoInterface;
    }
    addRef();
    *object = face;
    return kResultOk;
}

uint32 ReverbVst3View::addRef() noexcept
{
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 ReverbVst3View::release() noexcept
{
    const uint32 left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

// ---- IPlugView ------------------------------------------------------------------------------

tresult ReverbVst3View::attached(void* parent, FIDString type) noexcept
{
    if (!parent || !isX11(type) || editor->isOpen())
        return kResultFalse;
    // The run loop comes from the plug frame, which both hosts set before attached(); without
    // one nothing would ever drive the editor.
    runLoop = frame ? queryAs<IRunLoop>(frame, kIRunLoopIid) : nullptr;
    if (!runLoop)
        return kResultFalse;
    for (int i = 0; i < kNumParameters; ++i)
        shown[static_cast<std::size_t>(i)] = controller.value(i);
    bool opened = false;
    try {
        opened = editor->open(parent) && editor->getFrame() && editor->getFrame()->getWindow();
    } catch (...) {
        opened = false;
    }
    if (!opened || runLoop->registerTimer(reinterpret_cast<ITimerHandler*>(&timer), kTimerMs) != kResultOk) {
        detach();
        return kResultFalse;
    }
    timerRegistered = true;
    plugin.editorTimerRuns(true);
    return kResultOk;
}

tresult ReverbVst3View::removed() noexcept
{
    // Qtractor destroys the parent right after this returns: everything of ours goes now.
    detach();
    return kResultOk;
}

void ReverbVst3View::detach() noexcept
{
    if (timerRegistered) {
        runLoop->unregisterTimer(reinterpret_cast<ITimerHandler*>(&timer));
        timerRegistered = false;
        plugin.editorTimerRuns(false);
    }
    if (runLoop) {
        asUnknown(runLoop)->release();
        runLoop = nullptr;
    }
    if (editor && editor->isOpen())
        editor->close();
}

tresult ReverbVst3View::getSize(ViewRect* size) noexcept
{
    if (!size)
        return kInvalidArgument;
    // Known from the panel bitmap before anything is attached: hosts size their window first.
    const UiRect& r = editor->getRect();
    *size = ViewRect{0, 0, r.width(), r.height()};
    return kResultOk;
}

tresult ReverbVst3View::checkSizeConstraint(ViewRect* rect) noexcept
{
    if (!rect)
        return kInvalidArgument;
    const UiRect& r = editor->getRect();
    rect->right = rect->left + r.width();
    rect->bottom = rect->top + r.height();
    return kResultOk;
}

tresult ReverbVst3View::setContentScaleFactor(float factor) noexcept
{
    if (!UiScale::isMeaningful(factor))
        return kResultFalse;
    // The host's factor, unless the user chose one; it holds from the next open on, and getSize
    // gives the size at the factor the editor then opens with.
    editor->setHostScale(factor);
    return kResultTrue;
}

tresult ReverbVst3View::setFrame(IPlugFrame* newFrame) noexcept
{
    // Not counted: the host owns its frame and sets it back to null before it lets us go.
    frame = newFrame;
    return kResultOk;
}

// ---- The timer ------------------------------------------------------------------------------

void ReverbVst3View::showChangedValues() noexcept
{
    for (int i = 0; i < kNumParameters; ++i) {
        const float now = controller.value(i);
        float& last = shown[static_cast<std::size_t>(i)];
        if (std::memcmp(&now, &last, sizeof now) != 0) {
            last = now;
            editor->setParameter(i, now);
        }
    }
}

void ReverbVst3View::onTimer() noexcept
{
    if (!editor->isOpen())
        return;
    plugin.onEditorTimer();
    showChangedValues();
    try {
        editor->idle();
    } catch (...) {
    }
    // The host destroyed our window's parent without removed(): stop here, the editor goes.
    UiFrame* shownFrame = editor->getFrame();
    if (!shownFrame || !shownFrame->getWindow() || !shownFrame->getWindow()->isAlive())
        detach();
}

// ---- The seam -------------------------------------------------------------------------------

IPlugView* createEditorView(ReverbVst3Plugin& plugin) noexcept
{
    try {
        return ReverbVst3View::create(plugin);
    } catch (...) {
        return nullptr;
    }
}

void setEditorKnobMode(int mode) noexcept
{
    hostKnobMode.store(true, std::memory_order_relaxed);
    UiEditorBase::setKnobMode(mode);
}

} // namespace tessivane::vst3face
