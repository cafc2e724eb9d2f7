/*
 * Builds the panel's controls from the controller's values and keeps the two in step. A user's
 * move enters through controlChanged(), which turns the control's tag into a parameter and passes
 * the value on. A change from elsewhere enters through setParameter() and reaches showParameter()
 * either directly or by way of a pending bit and idle(). The control bitmaps live from build() to
 * close(), whereas the panel bitmap lives as long as the editor. drawInto() runs the same open and
 * close around a single drawing when no frame exists.
 */
#include "editor/ReverbEditor.h"

#include "editor/DampingView.h"
#include "editor/DecayResponseView.h"
#include "editor/EqCurveView.h"
#include "editor/UserSettings.h"
#include "editor/artwork/ArtworkAtScale.h"
#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"
#include "ui/UiFilmStripKnob.h"
#include "ui/UiFrame.h"
#include "ui/UiImageIndicator.h"
#include "ui/UiPopupImage.h"
#include "ui/UiPositionSwitch.h"
#include "ui/UiValueDisplay.h"

#include <new>

namespace tessivane {

using namespace editor_layout;

namespace {

// The read-outs' look: black on the panel's pale strip (the white fill stays invisible because
// the panel is drawn instead).
constexpr int kDisplayStyle = 1;

// The frame takes over the view; a view it cannot take is let go at once and forgotten.
template <class View>
void addTo(UiFrame* frame, View*& view)
{
    // The pointer comes in by reference so that a refusal clears the editor's own member;
    // showParameter() tests those members for null before using them.
    if (!frame->addView(view)) {
        view->release();
        view = nullptr;
    }
}

} // namespace

ReverbEditor::ReverbEditor(EditorController& owner) : background(new UiBitmap(kPanelBitmap)), controller(owner)
{
    // The size is that of the panel at 1x; the scale is handed to the frame separately in build().
    rect = UiRect(0, 0, background->getWidth(), background->getHeight());
    for (int i = 0; i < kKnobCount; ++i)
        bindings[i] = DisplayBinding{&controller, kKnobs[i].parameter};
}

ReverbEditor::~ReverbEditor()
{
    // A host may close the effect with the editor still open: the frame and the bitmaps held
    // for it go too, not only the frame that the toolkit's base would release.
    close();
    background->release();
}

UiBitmap* ReverbEditor::getControlBitmap(int resourceId) const noexcept
{
    // With the control bitmaps numbered from 501, id 503 gives slot 2, while 500 gives -1 and so
    // null. A slot is also null while the editor is closed. The caller gets a borrowed pointer,
    // with no retain made for it here.
    const int i = resourceId - kFirstControlBitmap;
    return i >= 0 && i < kControlBitmapCount ? bitmaps[i] : nullptr;
}

// ---- Open and close ---------------------------------------------------------------------------

bool ReverbEditor::open(void* parent)
{
    UiEditorBase::open(parent);
    // A second open without a close replaces the frame; the bitmaps still held stay.
    releaseFrame();
    // From here on, changes on other threads are flagged for the next idle, so none made while
    // the controls are built is lost.
    editorThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // Cleared before `opened` goes up: the other way round, this could wipe a bit that another
    // thread had just raised. Bits left from an earlier opening are of no use, since build() reads
    // the values anew.
    pendingParameters.store(0, std::memory_order_relaxed);
    // The release publishes the thread id stored above; a setParameter() that sees true here also
    // sees that id.
    opened.store(true, std::memory_order_release);
    try {
        build(parent);
    } catch (const std::bad_alloc&) {
        // Out of memory: no half-built panel stays behind, and the host hears that it failed.
        close();
        return false;
    }
    return true;
}

void ReverbEditor::build(void* parent)
{
    // Bitmaps of the controls.
    for (int i = 0; i < kControlBitmapCount; ++i)
        if (!bitmaps[i])
            bitmaps[i] = new UiBitmap(kFirstControlBitmap + i);

    const UiScale scale = getScale();
    // Has to follow the loading of the bitmaps, because it looks each one up and skips those that
    // are null.
    drawArtwork(scale);

    // The frame, in the host's window.
    frame = new UiFrame(UiRect(0, 0, background->getWidth(), background->getHeight()), parent, this, scale);
    frame->setBackground(background);

    // Value read-outs.
    for (int i = 0; i < kKnobCount; ++i) {
        // Each read-out gets its own entry of `bindings`, a member array, because the display
        // keeps being converted through that address long after build() has returned.
        const UiRect where = displayRect(kKnobs[i]);
        addValueDisplay(frame, displays[i], background, where.left, where.top, kDisplayWidth,
                        kDisplayHeight, bindings[i], current(kKnobs[i].parameter));
    }

    // Knobs.
    for (int i = 0; i < kKnobCount; ++i) {
        const KnobPlace& place = kKnobs[i];
        // The parameter number doubles as the knob's tag, which is why parameterOfTag() can return
        // knob tags unchanged.
        knobs[i] = new UiFilmStripKnob(knobRect(place), this, place.parameter, kKnobFrames, kKnobSize,
                                       getControlBitmap(place.strip), UiPoint(place.left, place.top));
        // Set before addTo(), which may release the knob and null the slot.
        knobs[i]->setValue(current(place.parameter));
        addTo(frame, knobs[i]);
    }

    // Band switches: position 0 (lever up) is a band that is on.
    UiPositionSwitch** switches[2] = {&highBandSwitch, &lowBandSwitch};
    for (int i = 0; i < 2; ++i) {
        const SwitchPlace& place = kSwitches[i];
        *switches[i] = new UiPositionSwitch(place.rect, this, place.tag, 2, place.imageHeight, 2,
                                            getControlBitmap(place.bitmap), UiPoint(0, 0));
        (*switches[i])->setValue(1.0f - current(place.parameter));
        addTo(frame, *switches[i]);
    }

    // Lamps, lit while their band is on.
    UiImageIndicator** lamps[2] = {&highBandLamp, &lowBandLamp};
    for (int i = 0; i < 2; ++i) {
        const LampPlace& place = kLamps[i];
        *lamps[i] = new UiImageIndicator(place.rect, this, place.tag, 2, kLampImageHeight,
                                         getControlBitmap(place.bitmap), UiPoint(0, 0));
        (*lamps[i])->setValue(current(place.parameter));
        addTo(frame, *lamps[i]);
    }

    // The three graphs.
    eqCurveView = new EqCurveView(kEqCurveRect, background);
    eqCurveView->setLowFreq(units(kLowFreq));
    eqCurveView->setLowGain(units(kLowGain));
    eqCurveView->setHighFreq(units(kHighFreq));
    eqCurveView->setHighGain(units(kHighGain));
    addTo(frame, eqCurveView);

    dampingView = new DampingView(kDampingRect, background);
    // This graph and the decay graph take their settings as plain fields, and a plain write cannot
    // mark a view as changed, so setDirty() has to accompany it. The EQ curve is fed through
    // setters instead.
    dampingView->lowCrossover = units(kLowXOver);
    dampingView->setDirty(true);
    dampingView->highCrossover = units(kHighXOver);
    dampingView->setDirty(true);
    // The band is a normalised value read as a switch: above 0.5 is on, and exactly 0.5 is off.
    // showParameter() uses the same threshold.
    dampingView->lowBandOn = current(kLowBand) > 0.5f;
    dampingView->setDirty(true);
    dampingView->highBandOn = current(kHighBand) > 0.5f;
    dampingView->setDirty(true);
    dampingView->lowDecay = units(kDecayLow);
    dampingView->setDirty(true);
    dampingView->highDecay = units(kDecayHigh);
    dampingView->setDirty(true);
    addTo(frame, dampingView);

    decayResponseView = new DecayResponseView(kDecayResponseRect, background);
    decayResponseView->predelay = units(kPredelay);
    decayResponseView->setDirty(true);
    decayResponseView->decayTime = units(kDecayTime);
    decayResponseView->setDirty(true);
    // Density, quality and mix go in as normalised values, whereas predelay and decay time go in
    // as engineering units. showParameter() has to keep the same split, or the graph would change
    // shape at the first update.
    decayResponseView->density = current(kDensity);
    decayResponseView->setDirty(true);
    decayResponseView->quality = current(kQuality);
    decayResponseView->setDirty(true);
    decayResponseView->mix = current(kMix);
    decayResponseView->setDirty(true);
    addTo(frame, decayResponseView);

    // The maker's logo opens the about picture.
    aboutHotSpot = new UiPopupImage(kAboutHotSpot, this, kAboutTag, getControlBitmap(kAboutBitmap),
                                    kAboutPicture, UiPoint(0, 0));
    addTo(frame, aboutHotSpot);
}

double ReverbEditor::userScale() const { return UserSettings::read().scale; }

void ReverbEditor::drawArtwork(UiScale scale)
{
    // The panel stands for the whole set: if it already has pixels for this factor, the control
    // bitmaps are taken to have theirs too. This spares the redrawing when open() is called again
    // without a close().
    if (scale.isOne() || background->hasScaled(scale))
        return;
    for (ScaledPicture& picture : artwork_at_scale::draw(scale)) {
        // The panel has to be picked out by its id, since getControlBitmap() knows only the
        // controls' pictures.
        UiBitmap* bitmap = picture.resourceId == kPanelBitmap ? background : getControlBitmap(picture.resourceId);
        if (!bitmap)
            continue;
        UiScaledPixels pixels;
        pixels.scale = scale;
        pixels.width = picture.image.width;
        pixels.height = picture.image.height;
        pixels.pixels = std::move(picture.image.pixels);
        pixels.origin = UiPoint(picture.originX, picture.originY);
        pixels.cellHeight = picture.cellHeight;
        pixels.cellPhysicalHeight = picture.cellPhysicalHeight;
        bitmap->setScaled(std::move(pixels));
    }
}

void ReverbEditor::addValueDisplay(UiFrame* into, UiValueDisplay*& slot, UiBitmap* bitmap, int x,
                                   int y, int width, int height, DisplayBinding& binding, float value)
{
    UiValueDisplay* display = new UiValueDisplay(UiRect(x, y, x + width, y + height), bitmap, kDisplayStyle);
    slot = display;
    // Shifts the panel picture by the read-out's own position, so that the part drawn behind the
    // text is the part that lies under it.
    display->setBackOffset(UiPoint(x, y));
    display->setFont(kFont9);
    display->setTextColor(colorBlack);
    display->setBackColor(colorWhite);
    display->setConverterWithData(&ReverbEditor::displayText, &binding);
    display->setValue(value);
    // Comes last because a refused display is released here, after which `display` must not be
    // used.
    addTo(into, slot);
}

void ReverbEditor::displayText(float value, char* out, void* data)
{
    // The pointer is the one given to setConverterWithData(), so the cast is right only as long as
    // addValueDisplay() passes a DisplayBinding.
    const DisplayBinding& binding = *static_cast<const DisplayBinding*>(data);
    binding.controller->valueText(binding.index, value, out, UiValueDisplay::kTextBytes);
}

void ReverbEditor::close()
{
    // Lowered first, so that other threads stop raising bits while the frame goes. A call already
    // past its test may still raise one; the next open() clears it.
    opened.store(false, std::memory_order_release);
    releaseFrame();
    releaseScale();
    // The panel bitmap outlives the close, unlike the control bitmaps. If it kept its scaled
    // pixels, drawArtwork() would return early at the next open with the same factor, and the
    // newly loaded control bitmaps would get none.
    background->dropScaled();
    // Nulling each slot tells build() what to load again and lets close() run twice, as it does
    // when the destructor follows a host's close.
    for (UiBitmap*& bitmap : bitmaps) {
        if (bitmap) {
            bitmap->release();
            bitmap = nullptr;
        }
    }
}

bool ReverbEditor::drawInto(UiPixelImage& image, UiScale scale)
{
    if (!image.isValid())
        return false;
    const bool wasOpen = frame != nullptr;
    if (!wasOpen) {
        // Must precede open(), because build() asks for the scale while it draws the pictures. If
        // open() runs out of memory it has already called close(), so nothing is left to undo
        // here.
        pinScale(scale);
        if (!open(nullptr))
            return false;
    }
    {
        // The inner block ends the canvas before close() deletes the frame it has drawn.
        UiCanvas canvas(image, frame->getScale());
        frame->draw(&canvas);
    }
    if (!wasOpen)
        close();
    return true;
}

// ---- Synchronisation --------------------------------------------------------------------------

void ReverbEditor::idle()
{
    // Goes first, so that the toolkit's idle already finds the controls updated in this round.
    showPendingParameters();
    UiEditorBase::idle();
}

void ReverbEditor::setParameter(int index, float /*value*/)
{
    if (!opened.load(std::memory_order_acquire))
        return;
    if (std::this_thread::get_id() == editorThread.load(std::memory_order_relaxed)) {
        if (frame)
            showParameter(index);
    } else if (index >= 0 && index < kNumParameters) {
        // Parameter 5 raises bit 5, the value 32, and several changes before an idle merge into
        // that one bit. The range test above keeps the shift defined; the mask has room for 32
        // parameters.
        pendingParameters.fetch_or(std::uint32_t{1} << index, std::memory_order_release);
    }
    postUpdate();
}

void ReverbEditor::showPendingParameters()
{
    // Takes and clears the bits in one step, so one raised during the loop waits for the next
    // idle. A mask of 9 shows parameters 0 and 3. Without a frame the bits are dropped, as the
    // next open() reads all values.
    std::uint32_t pending = pendingParameters.exchange(0, std::memory_order_acquire);
    if (!frame)
        return;
    for (int index = 0; pending != 0; ++index, pending >>= 1)
        if (pending & 1u)
            showParameter(index);
}

float ReverbEditor::current(int index) const { return controller.value(index); }

float ReverbEditor::units(int index) const { return controller.valueInUnits(index, current(index)); }

int ReverbEditor::knobSlot(int index) const noexcept
{
    for (int i = 0; i < kKnobCount; ++i)
        if (kKnobs[i].parameter == index)
            return i;
    return -1;
}

void ReverbEditor::showParameter(int index)
{
    // The controller's value is what is shown, read anew for every control.
    const int slot = knobSlot(index);
    // A parameter without a knob has slot -1 and goes straight to the switch below.
    if (slot >= 0) {
        if (knobs[slot])
            knobs[slot]->setValue(current(index));
        if (displays[slot])
            displays[slot]->setValue(current(index));
    }

    switch (index) {
    case kMix:
    case kQuality:
    case kDensity:
    case kPredelay:
    case kDecayTime:
        if (!decayResponseView)
            break;
        // The default stands for kDecayTime, the one label left over. A label added to the outer
        // list needs its own case here, or its value would land in decayTime; the damping switch
        // below works the same way.
        switch (index) {
        case kMix: decayResponseView->mix = current(index); break;
        case kQuality: decayResponseView->quality = current(index); break;
        case kDensity: decayResponseView->density = current(index); break;
        case kPredelay: decayResponseView->predelay = units(index); break;
        default: decayResponseView->decayTime = units(index); break;
        }
        decayResponseView->setDirty(true);
        break;
    case kDecayLow:
    case kDecayHigh:
    case kLowXOver:
    case kHighXOver:
        if (!dampingView)
            break;
        switch (index) {
        case kDecayLow: dampingView->lowDecay = units(index); break;
        case kDecayHigh: dampingView->highDecay = units(index); break;
        case kLowXOver: dampingView->lowCrossover = units(index); break;
        default: dampingView->highCrossover = units(index); break;
        }
        dampingView->setDirty(true);
        break;
    case kLowBand:
    case kHighBand: {
        const bool high = index == kHighBand;
        if (UiImageIndicator* lamp = high ? highBandLamp : lowBandLamp)
            lamp->setValue(current(index));
        // Mirrors controlChanged(): a band at 1.0 puts the switch at 0.0, and a switch at 0.0
        // writes 1.0 back. Both have to invert, or the lever would jump to the other side after a
        // click.
        if (UiPositionSwitch* bandSwitch = high ? highBandSwitch : lowBandSwitch)
            bandSwitch->setValue(1.0f - current(index));
        if (dampingView) {
            (high ? dampingView->highBandOn : dampingView->lowBandOn) = current(index) > 0.5f;
            dampingView->setDirty(true);
        }
        break;
    }
    case kLowFreq:
        if (eqCurveView)
            eqCurveView->setLowFreq(units(index));
        break;
    case kLowGain:
        if (eqCurveView)
            eqCurveView->setLowGain(units(index));
        break;
    case kHighFreq:
        if (eqCurveView)
            eqCurveView->setHighFreq(units(index));
        break;
    case kHighGain:
        if (eqCurveView)
            eqCurveView->setHighGain(units(index));
        break;
    default:
        break;
    }
}

int ReverbEditor::parameterOfTag(int tag) noexcept
{
    // The band parameters have no tags of their own value here; their switches use separate tags,
    // translated below.
    if ((tag >= kOutput && tag <= kHighXOver) || (tag >= kLowFreq && tag <= kHighGain))
        return tag;
    if (tag == kHighBandSwitchTag)
        return kHighBand;
    if (tag == kLowBandSwitchTag)
        return kLowBand;
    return -1;
}

void ReverbEditor::controlChanged(UiCanvas* canvas, UiControl* control)
{
    if (!control)
        return;
    const int parameter = parameterOfTag(control->tag);
    if (parameter < 0)
        return;
    // A switch stands for its band inverted: position 0, lever up, is on.
    const bool inverted = parameter == kLowBand || parameter == kHighBand;
    controller.setValue(parameter, inverted ? 1.0f - control->getValue() : control->getValue());
    control->redrawIfDirty(canvas);
}

void ReverbEditor::beginEdit(int tag)
{
    // Hosts index their parameter lists with this number: never one they do not have.
    const int parameter = parameterOfTag(tag);
    if (parameter >= 0)
        controller.beginEdit(parameter);
}

void ReverbEditor::endEdit(int tag)
{
    // Uses the same translation as beginEdit(), so that a begin and its end name the same
    // parameter.
    const int parameter = parameterOfTag(tag);
    if (parameter >= 0)
        controller.endEdit(parameter);
}

} // namespace tessivane
