/*
 * Answers the host's gui and timer-support calls through two constant tables of free functions,
 * which editorExtension hands out by id. Each function finds the plug-in instance from the
 * clap_plugin pointer and, where it needs one, the single ClapEditor held there from gui.create to
 * gui.destroy. Having an editor is separate from having a window: setParent and show open the
 * window, while hide, another parent or the loss of the host's window closes it. The host's timer
 * runs only while the window is open, and the last parent is remembered so that show can open it
 * again.
 */
#include "clap/ClapEditor.h"

#include "clap/EditorExtensions.h"
#include "clap/GestureQueue.h"
#include "clap/ReverbClapPlugin.h"
#include "core/ParameterModel.h"
#include "core/ReverbCore.h"
#include "editor/ReverbEditor.h"
#include "ui/UiEditorBase.h"
#include "ui/UiFrame.h"
#include "ui/UiScale.h"

#include <cstring>
#include <new>

namespace tessivane::clap {

namespace {

// The host's timer period: 30 Hz is what every host honours.
constexpr std::uint32_t kTimerPeriodMs = 33;

ReverbClapPlugin& pluginOf(const clap_plugin* p) noexcept { return *ReverbClapPlugin::from(p); }
// Null before gui.create and after gui.destroy, so callers test it before use.
ClapEditor* editorOf(const clap_plugin* p) noexcept { return pluginOf(p).guiEditor(); }

// Compares the characters, not the pointers, since the host passes its own copy of the name; a
// null name counts as another API.
bool isX11(const char* api) noexcept { return api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0; }

// ---- clap_plugin_gui --------------------------------------------------------------------------

bool guiIsApiSupported(const clap_plugin* p, const char* api, bool floating)
{
    pluginOf(p).threadCheck().main("gui.is_api_supported");
    return isX11(api) && !floating;
}

bool guiGetPreferredApi(const clap_plugin* p, const char** api, bool* floating)
{
    pluginOf(p).threadCheck().main("gui.get_preferred_api");
    if (api)
        *api = CLAP_WINDOW_API_X11;
    if (floating)
        *floating = false;
    return true;
}

// Makes the editor without a window; that waits for set_parent. A second create without a destroy
// between them is refused, so an instance has at most one editor.
bool guiCreate(const clap_plugin* p, const char* api, bool floating)
{
    ReverbClapPlugin& plugin = pluginOf(p);
    plugin.threadCheck().main("gui.create");
    // Without the host's timer nothing would read the window's events.
    if (!isX11(api) || floating || plugin.guiEditor() || !plugin.hostExtensions().timerSupport)
        return false;
    // No exception may cross the C interface into the host. If the constructor throws,
    // setGuiEditor is not reached and the host may try create again.
    try {
        plugin.setGuiEditor(new ClapEditor(plugin));
        return true;
    } catch (...) {
        return false;
    }
}

void guiDestroy(const clap_plugin* p)
{
    ReverbClapPlugin& plugin = pluginOf(p);
    plugin.threadCheck().main("gui.destroy");
    // The destructor closes the window and gives the timer back while the plug-in is still there.
    // Clearing the pointer afterwards turns later gui calls and ticks into refusals or no-ops, and
    // lets guiCreate succeed again.
    deleteEditor(plugin.guiEditor());
    plugin.setGuiEditor(nullptr);
}

bool guiSetScale(const clap_plugin* p, double scale)
{
    pluginOf(p).threadCheck().main("gui.set_scale");
    ClapEditor* e = editorOf(p);
    return e && e->setScale(scale);
}

bool guiGetSize(const clap_plugin* p, uint32_t* width, uint32_t* height)
{
    pluginOf(p).threadCheck().main("gui.get_size");
    ClapEditor* e = editorOf(p);
    if (!e || !width || !height)
        return false;
    e->size(*width, *height);
    return true;
}

bool guiCanResize(const clap_plugin* p)
{
    pluginOf(p).threadCheck().main("gui.can_resize");
    return false;
}

bool guiGetResizeHints(const clap_plugin* p, clap_gui_resize_hints* hints)
{
    pluginOf(p).threadCheck().main("gui.get_resize_hints");
    if (!hints)
        return false;
    *hints = {false, false, true, 0, 0};
    // The current size serves as the aspect ratio; without an editor the ratio stays 0:0.
    ClapEditor* e = editorOf(p);
    if (e)
        e->size(hints->aspect_ratio_width, hints->aspect_ratio_height);
    return true;
}

bool guiAdjustSize(const clap_plugin* p, uint32_t* width, uint32_t* height)
{
    // The panel has one size: whatever the host asks, that is the size it can have.
    pluginOf(p).threadCheck().main("gui.adjust_size");
    ClapEditor* e = editorOf(p);
    if (!e || !width || !height)
        return false;
    e->size(*width, *height);
    return true;
}

// Changes nothing: it only confirms a size equal to the present one. If the panel is 800 by 500,
// then 800 by 500 gives true and 801 by 500 gives false.
bool guiSetSize(const clap_plugin* p, uint32_t width, uint32_t height)
{
    pluginOf(p).threadCheck().main("gui.set_size");
    ClapEditor* e = editorOf(p);
    std::uint32_t w = 0, h = 0;
    if (e)
        e->size(w, h);
    return e && width == w && height == h;
}

bool guiSetParent(const clap_plugin* p, const clap_window* window)
{
    pluginOf(p).threadCheck().main("gui.set_parent");
    ClapEditor* e = editorOf(p);
    // Window 0 is refused because parentWindow uses 0 for "no parent yet", which show relies on.
    if (!e || !window || !isX11(window->api) || window->x11 == 0)
        return false;
    try {
        return e->setParent(window->x11);
    } catch (...) {
        return false;
    }
}

bool guiSetTransient(const clap_plugin* p, const clap_window*)
{
    pluginOf(p).threadCheck().main("gui.set_transient");
    return false;
}

void guiSuggestTitle(const clap_plugin* p, const char*)
{
    pluginOf(p).threadCheck().main("gui.suggest_title");
}

bool guiShow(const clap_plugin* p)
{
    pluginOf(p).threadCheck().main("gui.show");
    ClapEditor* e = editorOf(p);
    try {
        return e && e->show();
    } catch (...) {
        return false;
    }
}

bool guiHide(const clap_plugin* p)
{
    pluginOf(p).threadCheck().main("gui.hide");
    ClapEditor* e = editorOf(p);
    return e && e->hide();
}

// The entries are matched by position, so their order must be that of clap_plugin_gui's members.
constexpr clap_plugin_gui kGui{guiIsApiSupported, guiGetPreferredApi, guiCreate,       guiDestroy,
                               guiSetScale,       guiGetSize,         guiCanResize,    guiGetResizeHints,
                               guiAdjustSize,     guiSetSize,         guiSetParent,    guiSetTransient,
                               guiSuggestTitle,   guiShow,            guiHide};

void timerOnTimer(const clap_plugin* p, clap_id timer)
{
    ReverbClapPlugin& plugin = pluginOf(p);
    plugin.threadCheck().main("timer_support.on_timer");
    // A tick that arrives after gui.destroy finds no editor and is dropped.
    if (ClapEditor* e = plugin.guiEditor())
        e->onTimer(timer);
}

constexpr clap_plugin_timer_support kTimerSupport{timerOnTimer};

} // namespace

const void* editorExtension(const char* id) noexcept
{
    if (!id)
        return nullptr;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0)
        return &kGui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &kTimerSupport;
    return nullptr;
}

// Code that knows ClapEditor only by a forward declaration has to delete it here, where the
// destructor is visible. Null is allowed.
void deleteEditor(ClapEditor* editor) noexcept
{
    delete editor;
}

// ---- ClapEditor -------------------------------------------------------------------------------

ClapEditor::ClapEditor(ReverbClapPlugin& owner) : plugin(owner), editor(std::make_unique<ReverbEditor>(*this))
{
    // This module's editors follow the mouse linearly (see the header).
    UiEditorBase::setKnobMode(kUiKnobModeLinear);
}

ClapEditor::~ClapEditor()
{
    // Done in the body, while the editor member is still alive; members are destroyed only after
    // it.
    close();
}

bool ClapEditor::setScale(double factor) noexcept
{
    if (!UiScale::isMeaningful(factor))
        return false;
    editor->setHostScale(factor);
    return true;
}

void ClapEditor::size(std::uint32_t& width, std::uint32_t& height) const noexcept
{
    const UiRect& r = editor->getRect();
    width = static_cast<std::uint32_t>(r.width());
    height = static_cast<std::uint32_t>(r.height());
}

bool ClapEditor::isOpen() const noexcept
{
    return editor->isOpen();
}

bool ClapEditor::setParent(unsigned long parent)
{
    // Repeating the same parent keeps the open window instead of making it anew.
    if (isOpen() && parent == parentWindow)
        return true;
    close();
    // Stored before opening, so that after a failed open show can try the same parent again.
    parentWindow = parent;
    return open();
}

bool ClapEditor::show()
{
    // Already open is a success; otherwise a parent from an earlier setParent is needed.
    return isOpen() || (parentWindow != 0 && open());
}

bool ClapEditor::hide()
{
    // The toolkit's windows cannot be unmapped and kept: hidden is gone, shown is made again.
    close();
    return true;
}

// Expects a closed editor and parentWindow set. An editor that opens without a real window counts
// as a failure and is closed again, so no timer is started for it.
bool ClapEditor::open()
{
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(parentWindow));
    UiFrame* frame = editor->open(parent) ? editor->getFrame() : nullptr;
    if (!frame || !frame->getWindow()) {
        editor->close();
        return false;
    }
    // What changed before the window was there is shown by the open itself.
    plugin.takeChangesForEditor();
    startTimer();
    return true;
}

// May be called repeatedly: both steps do nothing when there is nothing to stop or close.
// parentWindow is kept for show.
void ClapEditor::close()
{
    stopTimer();
    if (editor->isOpen())
        editor->close();
}

void ClapEditor::startTimer()
{
    const clap_host_timer_support* timers = plugin.hostExtensions().timerSupport;
    // A timer already held is not registered twice, since the first id would be lost and could not
    // be unregistered.
    if (timer != CLAP_INVALID_ID || !timers || !timers->register_timer)
        return;
    // The host writes to a local, so the member stays invalid unless registration succeeded.
    clap_id id = CLAP_INVALID_ID;
    if (timers->register_timer(plugin.clapHost(), kTimerPeriodMs, &id))
        timer = id;
}

void ClapEditor::stopTimer()
{
    const clap_host_timer_support* timers = plugin.hostExtensions().timerSupport;
    if (timer == CLAP_INVALID_ID)
        return;
    if (timers && timers->unregister_timer)
        timers->unregister_timer(plugin.clapHost(), timer);
    // Forgotten whatever the host answered, so that a late tick with the old id no longer matches
    // in onTimer and a later open can register again.
    timer = CLAP_INVALID_ID;
}

void ClapEditor::showChanges()
{
    // Bit i stands for parameter i. With changed = 5 (binary 101), parameters 0 and 2 are updated,
    // and the loop ends once the shifted mask is 0.
    std::uint32_t changed = plugin.takeChangesForEditor();
    for (int i = 0; changed; ++i, changed >>= 1)
        if (changed & 1u)
            editor->setParameter(i, plugin.reverb().value(i));
}

void ClapEditor::onTimer(clap_id id)
{
    // Ticks of timers other than the one registered here are ignored.
    if (id != timer)
        return;
    // The host may never answer request_callback (Qtractor 0.9.31): a program set in process
    // is selected here too.
    plugin.applyPendingProgram();
    if (!isOpen())
        return;
    // New values go in before idle, so that they are there when this tick redraws.
    showChanges();
    editor->idle();
    // The host destroyed its window under ours: nothing is left to show.
    UiFrame* frame = editor->getFrame();
    // Checked after idle, which reads the window's events and so may be where the loss is noticed.
    // Closing also unregisters the timer from within its own tick.
    if (!frame || !frame->getWindow() || !frame->getWindow()->isAlive())
        close();
}

// ---- The controller ---------------------------------------------------------------------------

float ClapEditor::value(int index) const
{
    return plugin.reverb().value(index);
}

void ClapEditor::valueText(int index, float normalised, char* text, std::size_t size) const
{
    formatWithUnit(index, normalised, text, size);
}

float ClapEditor::valueInUnits(int index, float normalised) const
{
    return readingOf(index, normalised);
}

// Begins a gesture; the 0.0 is a filler, as only the value kind carries a value. The host is to
// see begin, values, end in that order.
void ClapEditor::beginEdit(int index)
{
    plugin.queueEdit(GestureQueue::Kind::begin, index, 0.0);
}

// An edit goes three ways: stored in the plug-in, shown in the view, and queued for the host. An
// index that is no parameter is dropped before any of them.
void ClapEditor::setValue(int index, float normalised)
{
    if (!isParameterIndex(index))
        return;
    plugin.storeEdit(index, normalised);
    editor->setParameter(index, normalised);
    plugin.queueEdit(GestureQueue::Kind::value, index, normalised);
}

void ClapEditor::endEdit(int index)
{
    plugin.queueEdit(GestureQueue::Kind::end, index, 0.0);
}

} // namespace tessivane::clap
