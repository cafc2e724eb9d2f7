/*
 * Connects the editor to an LV2 host, with one normalised value per parameter held in values and
 * used by both directions of traffic. A port event is converted from shown units, stored and
 * passed to the view; a user's edit is stored, shown and then written to the control port in shown
 * units. instantiate() collects the host's features and lets create() open the window, so the host
 * gets either a complete UI or null. After that the host keeps calling idle(), which drives the
 * view and reports when its window is gone.
 */
#include "lv2/ReverbLv2Ui.h"

#include "editor/ReverbEditor.h"
#include "lv2/BundleUris.h"
#include "lv2/ControlPorts.h"
#include "ui/UiFrame.h"
#include "core/ParameterModel.h"
#include "ui/platform/UiPlatform.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace tessivane::lv2 {

namespace {

ReverbLv2Ui* self(LV2UI_Handle handle) noexcept { return static_cast<ReverbLv2Ui*>(handle); }

} // namespace

ReverbLv2Ui::HostFeatures ReverbLv2Ui::findFeatures(const LV2_Feature* const* features) noexcept
{
    HostFeatures found;
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    // The list ends with a null pointer and has no fixed order. Options can be read only with the
    // URID map, so both pointers are collected first and the options are decoded after the loop.
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        const char* uri = (*f)->URI;
        if (!uri)
            continue;
        if (std::strcmp(uri, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>((*f)->data);
        else if (std::strcmp(uri, LV2_OPTIONS__options) == 0)
            options = static_cast<const LV2_Options_Option*>((*f)->data);
        else if (std::strcmp(uri, LV2_UI__parent) == 0)
            found.parent = (*f)->data;
        else if (std::strcmp(uri, LV2_UI__touch) == 0)
            found.touch = static_cast<const LV2UI_Touch*>((*f)->data);
        else if (std::strcmp(uri, LV2_UI__resize) == 0)
            found.resize = static_cast<const LV2UI_Resize*>((*f)->data);
    }
    // The host's scale: an instance option ui:scaleFactor holding one atom:Float. The list
    // ends with an option of key 0 and no value.
    if (map && map->map && options) {
        // URIDs are numbers the host hands out at run time, so the key and the type must be mapped
        // before they can be compared.
        const LV2_URID scaleKey = map->map(map->handle, LV2_UI__scaleFactor);
        const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
        for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
            // Context, key, type and size must all match before the bytes are copied as a float;
            // otherwise scaleFactor stays 0, meaning none.
            if (o->context == LV2_OPTIONS_INSTANCE && o->key == scaleKey && o->type == floatType &&
                o->size == sizeof(float) && o->value) {
                float factor = 0.0f;
                std::memcpy(&factor, o->value, sizeof factor);
                found.scaleFactor = factor;
            }
        }
    }
    return found;
}

// The touch feature is kept only if its function pointer is set too, so touch() needs a single
// test. The host's struct is pointed to, not copied, and must outlive the UI.
ReverbLv2Ui::ReverbLv2Ui(LV2UI_Write_Function writer, LV2UI_Controller host, const HostFeatures& features)
    : write(writer), controller(host), touchFeature(features.touch && features.touch->touch ? features.touch : nullptr)
{
    for (int i = 0; i < kNumParameters; ++i)
        values[static_cast<std::size_t>(i)] = defaultValue(i);
}

ReverbLv2Ui* ReverbLv2Ui::create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                 const HostFeatures& features, const char*& refusal)
{
    // Hosts that call idle without naming ui:idleInterface (Qtractor) are served as well: the
    // interface is asked for through extension_data either way.
    if (!features.parent) {
        refusal = "the host offers no parent window (ui:parent)";
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique. Until release() below, a
    // refusal or an exception destroys the UI, and its destructor closes the view if there is one.
    std::unique_ptr<ReverbLv2Ui> ui(new ReverbLv2Ui(write, controller, features));
    ui->view = std::make_unique<ReverbEditor>(*ui);
    ui->view->setHostScale(features.scaleFactor);
    UiFrame* frame = ui->view->open(features.parent) ? ui->view->getFrame() : nullptr;
    if (!frame || !frame->getWindow()) {
        refusal = "the editor's window could not be made in the host's parent window";
        return nullptr;
    }
    // Asked only now because the size comes from the image of the window that open() made.
    if (features.resize && features.resize->ui_resize)
        features.resize->ui_resize(features.resize->handle, frame->getWindow()->image().width,
                                   frame->getWindow()->image().height);
    return ui.release();
}

ReverbLv2Ui::~ReverbLv2Ui()
{
    // A drag still going on ends with its touch release while the UI is still whole.
    if (view)
        view->close();
}

LV2UI_Widget ReverbLv2Ui::widget() const noexcept
{
    UiFrame* frame = view ? view->getFrame() : nullptr;
    return frame && frame->getWindow() ? frame->getWindow()->nativeHandle() : nullptr;
}

void ReverbLv2Ui::portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer)
{
    // An audio port gives -1 and is dropped, as is an event in another format. Format 0 is LV2's
    // plain float for a control port.
    const int parameter = parameterOfPort(port);
    if (parameter < 0 || format != 0 || bufferSize != sizeof(float) || !buffer)
        return;
    float shown;
    std::memcpy(&shown, buffer, sizeof shown);
    float& held = values[static_cast<std::size_t>(parameter)];
    // The echo of our own write, or a value that would not move anything: leave the control be.
    if (shown == toShown(parameter, held))
        return;
    const float v = fromShown(parameter, shown, held);
    if (v == held)
        return;
    // Stored before the view is told, so value() already agrees if the view asks. Nothing is
    // written back: the value came from the host, and an answer could set off a loop.
    held = v;
    view->setParameter(parameter, v);
}

int ReverbLv2Ui::idle()
{
    if (!view->isOpen())
        return 1;
    view->idle();
    // Fetched after view->idle(), since events handled there may have taken the window away.
    UiFrame* frame = view->getFrame();
    return frame && frame->getWindow() && frame->getWindow()->isAlive() ? 0 : 1;
}

float ReverbLv2Ui::value(int index) const
{
    return isParameterIndex(index) ? values[static_cast<std::size_t>(index)] : 0.0f;
}

void ReverbLv2Ui::valueText(int index, float normalised, char* text, std::size_t size) const
{
    formatWithUnit(index, normalised, text, size);
}

float ReverbLv2Ui::valueInUnits(int index, float normalised) const { return readingOf(index, normalised); }

void ReverbLv2Ui::beginEdit(int index) { touch(index, true); }

void ReverbLv2Ui::setValue(int index, float normalised)
{
    if (!isParameterIndex(index))
        return;
    // Kept and shown even without a write function; only the host then stays unaware of the
    // change.
    values[static_cast<std::size_t>(index)] = normalised;
    view->setParameter(index, normalised);
    if (!write)
        return;
    // An echo of this tidied number may differ slightly from toShown() in portEvent(); the
    // comparison of normalised values there can still recognise it.
    const float port = tidyShown(index, normalised);
    // The host gets the address of a local, so the bytes are valid only during this call.
    write(controller, controlPortOf(index), sizeof port, 0, &port);
}

void ReverbLv2Ui::endEdit(int index) { touch(index, false); }

void ReverbLv2Ui::touch(int index, bool grabbed)
{
    // Does nothing when the host offers no touch feature. The host counts ports, not parameters:
    // parameter 3 is reported as port 7.
    if (touchFeature && isParameterIndex(index))
        touchFeature->touch(touchFeature->handle, controlPortOf(index), grabbed);
}

// ---- The C interface ------------------------------------------------------------------------

namespace {

LV2UI_Handle instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* pluginUri, const char* /*bundle*/,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    const char* refusal = nullptr;
    ReverbLv2Ui* ui = nullptr;
    if (pluginUri && std::strcmp(pluginUri, kPluginUri) != 0) {
        refusal = "this UI belongs to another plug-in";
    } else {
        // Nothing may unwind into the host.
        try {
            ui = ReverbLv2Ui::create(write, controller, ReverbLv2Ui::findFeatures(features), refusal);
        } catch (const std::bad_alloc&) {
            ui = nullptr;
            refusal = "out of memory";
        } catch (...) {
            ui = nullptr;
            refusal = "the editor could not be made";
        }
    }
    // Every failure above ends here with ui null, so the reason is printed in one place. On
    // success the host owns the handle until cleanup() deletes it.
    if (!ui) {
        std::fprintf(stderr, "Tessivane: no editor: %s\n", refusal ? refusal : "unknown reason");
        return nullptr;
    }
    if (widget)
        *widget = ui->widget();
    return ui;
}

void cleanup(LV2UI_Handle handle) { delete self(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    try {
        self(handle)->portEvent(port, bufferSize, format, buffer);
    } catch (...) {
    }
}

int idle(LV2UI_Handle handle)
{
    try {
        return self(handle)->idle();
    } catch (...) {
        // An exception is reported like a closed window, which tells the host to stop calling.
        return 1;
    }
}

const LV2UI_Idle_Interface kIdleInterface{idle};

const void* extensionData(const char* uri)
{
    return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

// kUiUri is also the subject written to the manifest; the host matches the two, so they must stay
// the same string.
const LV2UI_Descriptor kDescriptor{kUiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace

const LV2UI_Descriptor* reverbUiDescriptor() noexcept
{
    return &kDescriptor;
}

} // namespace tessivane::lv2
