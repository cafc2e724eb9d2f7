#include "lv2/ReverbLv2Ui.h"

#include "editor/ReverbEditor.h"
#include "lv2/BundleUris.h"
#include "lv2/ControlPorts.h"
#include "ui/UiFrame.h"
#include "ui/platform/UiPlatform.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace tessivane::lv2 {

namespace {

const ParameterText kEditorTexts{&formatWithUnit, &readingOf};

ReverbLv2Ui* self(LV2UI_Handle handle) noexcept { return static_cast<ReverbLv2Ui*>(handle); }

} // namespace

ReverbLv2Ui::HostFeatures ReverbLv2Ui::findFeatures(const LV2_Feature* const* features) noexcept
{
    HostFeatures found;
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        const char* uri = (*f)->URI;
        if (!uri)
            continue;
        if (std::strcmp(uri, LV2_UI__parent) == 0)
            found.parent = (*f)->data;
        else if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
            found.idle = true;
        else if (std::strcmp(uri, LV2_UI__touch) == 0)
            found.touch = static_cast<const LV2UI_Touch*>((*f)->data);
        else if (std::strcmp(uri, LV2_UI__resize) == 0)
            found.resize = static_cast<const LV2UI_Resize*>((*f)->data);
    }
    return found;
}

ReverbLv2Ui::ReverbLv2Ui(LV2UI_Write_Function writer, LV2UI_Controller host, const HostFeatures& features)
    : write(writer), controller(host), touchFeature(features.touch && features.touch->touch ? features.touch : nullptr)
{
}

ReverbLv2Ui* ReverbLv2Ui::create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                 const HostFeatures& features, const char*& refusal)
{
    if (!features.parent) {
        refusal = "the host offers no parent window (ui:parent)";
        return nullptr;
    }
    if (!features.idle) {
        refusal = "the host offers no idle calls (ui:idleInterface)";
        return nullptr;
    }
    if (!write) {
        refusal = "the host gave no write function";
        return nullptr;
    }
    std::unique_ptr<ReverbLv2Ui> ui(new ReverbLv2Ui(write, controller, features));
    ui->standIn = new UiStandInEffect(*ui);
    // The editor registers itself with the stand-in, which owns it from then on.
    auto* editor = new ReverbEditor(ui->standIn, kEditorTexts);
    editor->open(features.parent);
    UiFrame* frame = editor->getFrame();
    if (!frame || !frame->getWindow()) {
        refusal = "the editor's window could not be made in the host's parent window";
        return nullptr;
    }
    if (features.resize && features.resize->ui_resize)
        features.resize->ui_resize(features.resize->handle, frame->getWindow()->image().width,
                                   frame->getWindow()->image().height);
    return ui.release();
}

ReverbLv2Ui::~ReverbLv2Ui()
{
    if (standIn) {
        if (ReverbEditor* editor = standIn->reverbEditor())
            editor->close();
        delete standIn;
    }
}

LV2UI_Widget ReverbLv2Ui::widget() const noexcept
{
    ReverbEditor* editor = standIn->reverbEditor();
    UiFrame* frame = editor ? editor->getFrame() : nullptr;
    return frame && frame->getWindow() ? frame->getWindow()->nativeHandle() : nullptr;
}

void ReverbLv2Ui::portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer)
{
    const VstInt32 parameter = parameterOfPort(port);
    if (parameter < 0 || format != 0 || bufferSize != sizeof(float) || !buffer)
        return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    const float current = standIn->getParameter(parameter);
    // The echo of our own write, or a value that would not move anything: leave the control be.
    if (value == toShown(parameter, current))
        return;
    const float v = fromShown(parameter, value, current);
    if (v != current)
        standIn->setParameter(parameter, v);
}

int ReverbLv2Ui::idle()
{
    ReverbEditor* editor = standIn->reverbEditor();
    if (!editor || !editor->isOpen())
        return 1;
    editor->idle();
    UiFrame* frame = editor->getFrame();
    return frame && frame->getWindow() && frame->getWindow()->isAlive() ? 0 : 1;
}

void ReverbLv2Ui::automate(VstInt32 parameter, float value)
{
    const float port = tidyShown(parameter, value);
    write(controller, controlPortOf(parameter), sizeof port, 0, &port);
}

void ReverbLv2Ui::touch(VstInt32 parameter, bool grabbed)
{
    if (touchFeature)
        touchFeature->touch(touchFeature->handle, controlPortOf(parameter), grabbed);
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
        return 1;
    }
}

const LV2UI_Idle_Interface kIdleInterface{idle};

const void* extensionData(const char* uri)
{
    return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor{kUiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace

const LV2UI_Descriptor* reverbUiDescriptor() noexcept
{
    return &kDescriptor;
}

} // namespace tessivane::lv2
