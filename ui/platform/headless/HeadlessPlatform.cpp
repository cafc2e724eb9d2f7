/*
 * Keeps windows, input and time in memory: pictures go into a pixel array, events wait in a queue
 * and the clock is a counter. The post calls fill the queue, pumpEvents empties it in order, and
 * dispatch moves the platform's pointer where needed and calls the listener. The platform lists
 * its windows without owning them, and a window's destructor takes it off the list, so the
 * platform must outlive its windows.
 */
#include "ui/platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <utility>

namespace tessivane {

// ---- HeadlessWindow

HeadlessWindow::HeadlessWindow(HeadlessPlatform& owner, void* parentWindow, int width,
                               int height, UiWindowListener* eventListener)
    : platform(owner),
      parent(parentWindow),
      listener(eventListener),
      storage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u),
      origin(HeadlessPlatform::kDefaultWindowOrigin)
{
    // The image points straight into storage, which is never resized, so the pointer holds for the
    // window's life. The stride counts pixels, as rows have no padding.
    pixelImage.pixels = storage.data();
    pixelImage.width = width;
    pixelImage.height = height;
    pixelImage.stride = width;
}

HeadlessWindow::~HeadlessWindow() { platform.forget(this); }

void HeadlessWindow::present(const UiRect& area)
{
    ++presentCount;
    presented = presented.unite(area.intersect(pixelImage.bounds()));
}

UiRect HeadlessWindow::takePresented() noexcept { return std::exchange(presented, UiRect{}); }

std::uint32_t HeadlessWindow::pixel(int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= pixelImage.width || y >= pixelImage.height)
        return 0;
    return pixelImage.row(y)[x];
}

bool HeadlessWindow::setDropTarget(bool enabled)
{
    dropTarget = enabled;
    return true;
}

void HeadlessWindow::post(Event event) { queue.push_back(std::move(event)); }

void HeadlessWindow::postPaint(const UiRect& area)
{
    Event e;
    e.type = Event::Type::Paint;
    e.area = area;
    post(std::move(e));
}

void HeadlessWindow::postButtonDown(int button, UiPoint point, int modifiers)
{
    Event e;
    e.type = Event::Type::Button;
    e.button = button;
    e.point = point;
    e.modifiers = modifiers;
    post(std::move(e));
}

void HeadlessWindow::postButtonUp(int button, UiPoint point, int modifiers)
{
    Event e;
    e.type = Event::Type::ButtonUp;
    e.button = button;
    e.point = point;
    e.modifiers = modifiers;
    post(std::move(e));
}

void HeadlessWindow::postMotion(UiPoint point, int modifiers)
{
    Event e;
    e.type = Event::Type::Motion;
    e.point = point;
    e.modifiers = modifiers;
    post(std::move(e));
}

void HeadlessWindow::postWheel(UiPoint point, float distance, int modifiers)
{
    Event e;
    e.type = Event::Type::Wheel;
    e.point = point;
    e.distance = distance;
    e.modifiers = modifiers;
    post(std::move(e));
}

void HeadlessWindow::postUnmap()
{
    Event e;
    e.type = Event::Type::Unmap;
    post(std::move(e));
}

void HeadlessWindow::postDestroy()
{
    Event e;
    e.type = Event::Type::Destroy;
    post(std::move(e));
}

void HeadlessWindow::postDrop(std::vector<std::string> items, UiPlatformDropKind kind,
                              UiPoint point)
{
    Event e;
    e.type = Event::Type::Drop;
    e.items = std::move(items);
    e.kind = kind;
    e.point = point;
    post(std::move(e));
}

void HeadlessWindow::pumpEvents()
{
    // A listener may post or pump again from inside a dispatch (drag loops): take one event at
    // a time off the front.
    // A listener may even delete this window: ask the platform whether it still exists.
    HeadlessPlatform& owner = platform;
    // The loop test runs again after a dispatch that may have freed this object. isOpen comes
    // first because it only compares addresses; when it says no, alive and queue are not read.
    HeadlessWindow* const self = this;
    while (owner.isOpen(self) && alive && !queue.empty()) {
        // Taken out of the queue before the call, so a nested pump goes on with the next event and
        // this one survives the queue being cleared.
        Event e = std::move(queue.front());
        queue.pop_front();
        dispatch(e);
    }
}

bool HeadlessWindow::takeLeftButtonPress()
{
    // Takes the first left press wherever it stands, without a dispatch, so the listener and the
    // pointer do not notice. From motion, left press, release, the motion and the release stay
    // queued.
    auto it = std::find_if(queue.begin(), queue.end(), [](const Event& e) {
        return e.type == Event::Type::Button && e.button == 1;
    });
    if (!alive || it == queue.end())
        return false;
    queue.erase(it);
    return true;
}

void HeadlessWindow::dispatch(Event& e)
{
    currentEventTime = platform.peekTicks();
    if (!listener)
        return;
    switch (e.type) {
    case Event::Type::Paint:
        listener->onPaint(e.area);
        break;
    case Event::Type::Button: {
        HeadlessPlatform& owner = platform;  // the listener may delete this window
        // The pointer is kept in screen coordinates: with the origin at (100, 50), a press at (10,
        // 20) lands at (110, 70).
        const UiPoint screen = e.point.offsetBy(origin.h, origin.v);
        owner.followEvent(screen, e.modifiers);
        // Arms a one-time answer for the first pointerState call inside onButtonDown. endPress
        // withdraws it if the listener did not ask, as it would otherwise answer a later query.
        owner.beginPress(e.modifiers, screen);
        listener->onButtonDown(e.button, e.point, e.modifiers);
        owner.endPress();
        break;
    }
    case Event::Type::ButtonUp:
        platform.followEvent(e.point.offsetBy(origin.h, origin.v), e.modifiers);
        listener->onButtonUp(e.button, e.point, e.modifiers);
        break;
    case Event::Type::Motion:
        platform.followEvent(e.point.offsetBy(origin.h, origin.v), e.modifiers);
        listener->onPointerMotion(e.point, e.modifiers);
        break;
    case Event::Type::Wheel:
        listener->onWheel(e.point, e.distance, e.modifiers);
        break;
    case Event::Type::Unmap:
        listener->onUnmap();
        break;
    case Event::Type::Destroy:
        // Marked dead before the listener hears of it, so isAlive is already false inside
        // onDestroy and events posted from there are not delivered.
        alive = false;
        queue.clear();
        listener->onDestroy();
        break;
    case Event::Type::Drop: {
        std::vector<const char*> items;
        for (const std::string& s : e.items)
            items.push_back(s.c_str());
        // For text the count is the byte length of the first item, otherwise the number of items:
        // the text "hello" gives 5, two file names give 2.
        const int count = e.kind == UiPlatformDropKind::Text && !e.items.empty()
                              ? static_cast<int>(e.items.front().size())
                              : static_cast<int>(items.size());
        listener->onDrop(items.data(), count, e.kind, e.point);
        break;
    }
    }
}

// ---- HeadlessPlatform

// Every window must be gone first (they belong to their frames and call back here).
HeadlessPlatform::~HeadlessPlatform() = default;

UiPlatformWindow* HeadlessPlatform::createWindow(void* parent, int width, int height,
                                                 UiWindowListener* listener)
{
    if (failCreate || !parent || width <= 0 || height <= 0)
        return nullptr;
    // The caller owns the window; the platform keeps a plain pointer for lookups until the
    // window's destructor calls forget.
    auto* w = new HeadlessWindow(*this, parent, width, height, listener);
    windows.push_back(w);
    return w;
}

bool HeadlessPlatform::isOpen(const HeadlessWindow* w) const noexcept
{
    return std::find(windows.begin(), windows.end(), w) != windows.end();
}

void HeadlessPlatform::forget(HeadlessWindow* w) noexcept
{
    windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
}

HeadlessWindow* HeadlessPlatform::window(int index) const noexcept
{
    return index >= 0 && index < windowCount() ? windows[static_cast<std::size_t>(index)] : nullptr;
}

HeadlessWindow* HeadlessPlatform::lastWindow() const noexcept
{
    return windows.empty() ? nullptr : windows.back();
}

HeadlessWindow* HeadlessPlatform::windowOf(void* parent) const noexcept
{
    // Passes over windows that got their destroy event but are not deleted yet, so a newer child
    // of the same parent is found.
    for (HeadlessWindow* w : windows)
        if (w->getParent() == parent && w->isAlive())
            return w;
    return nullptr;
}

void HeadlessPlatform::beginPress(int modifiers, UiPoint screen) noexcept
{
    pressPending = true;
    pressState.modifiers = modifiers;
    pressState.screen = screen;
}

UiPointerState HeadlessPlatform::pointerState(UiPlatformWindow*)
{
    ++pointerReadings;
    // One reading uses up the press answer; it is counted but leaves the script and the clock
    // alone.
    if (pressPending) {
        pressPending = false;
        return pressState;
    }
    // Skips to the last entry that is due. At clock 1000, with entries at 990, 1000 and 1005 and a
    // step of 5, this reading gives the 1000 entry and the next one the 1005 entry.
    while (!script.empty() && script.front().at <= clock) {
        current = script.front().state;
        script.pop_front();
    }
    const UiPointerState state = current;
    clock += stepPerReading;
    return state;
}

std::uint32_t HeadlessPlatform::ticks()
{
    const std::uint32_t now = clock;
    clock += stepPerReading;
    return now;
}

void HeadlessPlatform::sleep(std::uint32_t milliseconds)
{
    clock += milliseconds;
    sleptMs += milliseconds;
    ++sleepCount;
}

void HeadlessPlatform::addPointerState(std::uint32_t at, UiPoint screen, int modifiers)
{
    // Appended without sorting: pointerState looks only at the front, so an entry out of order
    // would hold back those behind it.
    script.push_back({at, {screen, modifiers}});
}

void HeadlessPlatform::followEvent(UiPoint screen, int modifiers) noexcept
{
    // Script entries already due are what the pointer did before this event.
    while (!script.empty() && script.front().at <= clock)
        script.pop_front();
    current = {screen, modifiers};
}

void HeadlessPlatform::setPointer(UiPoint screen, int modifiers)
{
    script.clear();
    current = {screen, modifiers};
}

} // namespace tessivane
