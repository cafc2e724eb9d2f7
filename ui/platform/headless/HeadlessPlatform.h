#pragma once

// The platform without a display, for tests and pictures drawn off the screen: a window is a
// plain image, the events are what the test posts, and the pointer follows them (or a script
// of its own, for what happens between events). Time stands still except when the toolkit
// sleeps or when the test asks for a step per reading. One thread only. [main-thread]

#include "ui/platform/UiPlatform.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tessivane {

class HeadlessPlatform;

class HeadlessWindow final : public UiPlatformWindow {
public:
    HeadlessWindow(HeadlessPlatform& owner, void* parent, int width, int height,
                   UiWindowListener* listener);
    ~HeadlessWindow() override;

    UiPixelImage& image() noexcept override { return pixelImage; }
    void present(const UiRect& area) override;
    UiPoint screenOrigin() override { return origin; }
    void pumpEvents() override;
    bool takeLeftButtonPress() override;
    std::uint32_t eventTime() const noexcept override { return currentEventTime; }
    void setCursor(UiPlatformCursor kind) override { cursor = kind; }
    bool setDropTarget(bool enabled) override;
    bool isAlive() const noexcept override { return alive; }
    void* nativeHandle() const noexcept override { return const_cast<HeadlessWindow*>(this); }

    // What a test posts; pumpEvents hands it on in this order. When a press, release or motion
    // is handed on, the pointer moves there with its modifiers (as a real one would be).
    void postPaint(const UiRect& area);
    // A press at `point` (window coordinates) with the UiModifier bits held once it is down.
    void postButtonDown(int button, UiPoint point, int modifiers);
    // A release at `point`, with the bits still held after it.
    void postButtonUp(int button, UiPoint point, int modifiers);
    // The pointer at `point` with `modifiers` held.
    void postMotion(UiPoint point, int modifiers);
    void postWheel(UiPoint point, float distance, int modifiers = 0);
    // The window is hidden (no release can reach it any more).
    void postUnmap();
    // The window goes away (as when the host closes its parent).
    void postDestroy();
    void postDrop(std::vector<std::string> items, UiPlatformDropKind kind, UiPoint point);
    int pendingEventCount() const noexcept { return static_cast<int>(queue.size()); }

    void setScreenOrigin(UiPoint point) noexcept { origin = point; }
    std::uint32_t pixel(int x, int y) const noexcept;
    void* getParent() const noexcept { return parent; }
    UiWindowListener* getListener() const noexcept { return listener; }
    UiPlatformCursor getCursor() const noexcept { return cursor; }
    bool isDropTarget() const noexcept { return dropTarget; }
    int getPresentCount() const noexcept { return presentCount; }
    // The union of the areas presented since the last call.
    UiRect takePresented() noexcept;

private:
    struct Event {
        enum class Type { Paint, Button, ButtonUp, Motion, Wheel, Unmap, Destroy, Drop };
        Type type = Type::Paint;
        UiRect area;
        UiPoint point;
        int button = 0;
        int modifiers = 0;
        float distance = 0.0f;
        UiPlatformDropKind kind = UiPlatformDropKind::Text;
        std::vector<std::string> items;
    };
    void dispatch(Event& event);
    void post(Event event);

    HeadlessPlatform& platform;
    void* parent;
    UiWindowListener* listener;
    std::vector<std::uint32_t> storage;
    UiPixelImage pixelImage;
    std::deque<Event> queue;
    UiPoint origin;
    UiPlatformCursor cursor = UiPlatformCursor::Default;
    bool dropTarget = false;
    bool alive = true;
    int presentCount = 0;
    UiRect presented;
    std::uint32_t currentEventTime = 0;
};

class HeadlessPlatform final : public UiPlatform {
public:
    // Screen origin of the windows it makes, unless a test moves one.
    static constexpr UiPoint kDefaultWindowOrigin{0, 0};
    static constexpr std::uint32_t kDefaultDoubleClickMs = 400;

    HeadlessPlatform() = default;
    ~HeadlessPlatform() override;

    UiPlatformWindow* createWindow(void* parent, int width, int height,
                                   UiWindowListener* listener) override;
    UiPointerState pointerState(UiPlatformWindow* window) override;
    std::uint32_t doubleClickTime() const noexcept override { return doubleClickMs; }
    std::uint32_t ticks() override;
    void sleep(std::uint32_t milliseconds) override;
    // The screen's factor a test gives (0, the default: none), counted at each reading.
    double screenScale() override
    {
        ++screenScaleReadings;
        return screenFactor;
    }
    void setScreenScale(double factor) noexcept { screenFactor = factor; }
    int getScreenScaleReadings() const noexcept { return screenScaleReadings; }

    // The clock
    void setTicks(std::uint32_t now) noexcept { clock = now; }
    std::uint32_t peekTicks() const noexcept { return clock; }
    void advance(std::uint32_t milliseconds) noexcept { clock += milliseconds; }
    // Every ticks() and pointerState() reading moves the clock on by `milliseconds`.
    void setStepPerReading(std::uint32_t milliseconds) noexcept { stepPerReading = milliseconds; }
    std::uint32_t getSleptMs() const noexcept { return sleptMs; }
    int getSleepCount() const noexcept { return sleepCount; }
    void setDoubleClickTime(std::uint32_t milliseconds) noexcept { doubleClickMs = milliseconds; }

    // The pointer script: from tick `at` on (until the next entry), the pointer is at `screen`
    // with the UiModifier bits `modifiers`. Entries must come in time order.
    void addPointerState(std::uint32_t at, UiPoint screen, int modifiers);
    // The pointer from now on, dropping the rest of the script.
    void setPointer(UiPoint screen, int modifiers);
    // The pointer now, without a reading (the clock and the reading count stay).
    UiPointerState peekPointer() const noexcept { return current; }
    int getPointerReadings() const noexcept { return pointerReadings; }

    // Windows
    // Makes the next createWindow calls fail (nullptr).
    void setFailCreate(bool fail) noexcept { failCreate = fail; }
    int windowCount() const noexcept { return static_cast<int>(windows.size()); }
    HeadlessWindow* window(int index) const noexcept;
    // The most recently made window still open, or nullptr.
    HeadlessWindow* lastWindow() const noexcept;
    // Whether `window` is one of the windows that exist now.
    bool isOpen(const HeadlessWindow* window) const noexcept;
    // The open window made as a child of `parent`, or nullptr.
    HeadlessWindow* windowOf(void* parent) const noexcept;

    // What the first pointer query in a button dispatch answers (see UiWindowListener).
    void beginPress(int modifiers, UiPoint screen) noexcept;
    void endPress() noexcept { pressPending = false; }
    // The pointer where an event just put it; later script entries still follow.
    void followEvent(UiPoint screen, int modifiers) noexcept;

private:
    friend class HeadlessWindow;
    void forget(HeadlessWindow* window) noexcept;

    struct ScriptEntry {
        std::uint32_t at;
        UiPointerState state;
    };
    std::uint32_t clock = 1000;
    std::uint32_t stepPerReading = 0;
    std::uint32_t sleptMs = 0;
    int sleepCount = 0;
    std::uint32_t doubleClickMs = kDefaultDoubleClickMs;
    double screenFactor = 0.0;
    int screenScaleReadings = 0;
    std::deque<ScriptEntry> script;
    UiPointerState current;
    int pointerReadings = 0;
    bool pressPending = false;
    UiPointerState pressState;
    bool failCreate = false;
    std::vector<HeadlessWindow*> windows;
};

} // namespace tessivane
