// The headless platform and the canvas over its windows: the frame's clip, what a canvas
// shows when it is released, the pointer that follows the events (and its script), the clock,
// events, and the double-click wait.

#include "ui/UiCanvas.h"
#include "ui/UiModifier.h"
#include "ui/platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tessivane;

namespace {

// Records what a window hands on.
struct RecordingListener : UiWindowListener {
    std::vector<std::string> log;
    std::vector<UiRect> paints;
    int firstQueryModifiers = -1;
    std::vector<std::string> dropped;
    int dropCount = 0;
    UiPlatformDropKind dropKind = UiPlatformDropKind::Files;

    void onPaint(const UiRect& area) override
    {
        log.push_back("paint");
        paints.push_back(area);
    }
    void onButtonDown(int button, UiPoint point, int) override
    {
        log.push_back("button " + std::to_string(button) + " at " + std::to_string(point.h) + "," +
                      std::to_string(point.v));
        firstQueryModifiers = UiPlatform::get().pointerState(nullptr).modifiers;
    }
    void onButtonUp(int button, UiPoint point, int modifiers) override
    {
        log.push_back("up " + std::to_string(button) + " at " + std::to_string(point.h) + "," +
                      std::to_string(point.v) + " holding " + std::to_string(modifiers));
    }
    void onPointerMotion(UiPoint point, int modifiers) override
    {
        log.push_back("motion " + std::to_string(point.h) + "," + std::to_string(point.v) + " holding " +
                      std::to_string(modifiers));
    }
    void onWheel(UiPoint, float distance, int) override
    {
        log.push_back("wheel " + std::to_string(static_cast<int>(distance)));
    }
    void onUnmap() override { log.push_back("unmap"); }
    void onDestroy() override { log.push_back("destroy"); }
    void onDrop(const char* const* items, int count, UiPlatformDropKind kind, UiPoint) override
    {
        log.push_back("drop");
        dropKind = kind;
        dropCount = count;
        // A text drop brings one string, with the length of the text as its count: "some text"
        // arrives as one item with count 9. Looping up to count would read eight entries past the
        // array, so the loop stops at one.
        const int n = kind == UiPlatformDropKind::Text ? 1 : count;
        for (int i = 0; i < n; ++i)
            dropped.emplace_back(items[i]);
    }
};

class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest() { UiPlatform::install(&platform); }
    ~HeadlessTest() override
    {
        // The window goes first, while the platform it came from is still installed and alive.
        // Tests that opened none arrive here with a null pointer, for which delete does nothing.
        delete window;
        UiPlatform::install(nullptr);
    }

    void open(int width = 40, int height = 30)
    {
        window = static_cast<HeadlessWindow*>(
            platform.createWindow(&parent, width, height, &listener));
        ASSERT_NE(window, nullptr);
    }

    HeadlessPlatform platform;
    // Its address serves as the parent handle for createWindow() and as the key for windowOf();
    // the number in it is not used.
    int parent = 0;
    RecordingListener listener;
    HeadlessWindow* window = nullptr;
};

TEST_F(HeadlessTest, WindowsNeedAParentAndCanBeMadeToFail)
{
    EXPECT_EQ(platform.createWindow(nullptr, 10, 10, &listener), nullptr);
    platform.setFailCreate(true);
    EXPECT_EQ(platform.createWindow(&parent, 10, 10, &listener), nullptr);
    platform.setFailCreate(false);
    open();
    EXPECT_EQ(platform.windowOf(&parent), window);
    EXPECT_EQ(platform.windowCount(), 1);
    EXPECT_EQ(window->image().width, 40);
    EXPECT_EQ(window->image().height, 30);
}

TEST_F(HeadlessTest, CanvasClipsToTheFrameRectangleAndShowsWhatItTouched)
{
    open();
    {
        // The braces matter: the canvas shows its drawing when it is destroyed at the closing one,
        // so the count is still 0 inside the block and 1 after it.
        UiCanvas canvas(window, nullptr, UiRect(0, 0, 20, 15));
        EXPECT_EQ(canvas.getClipRect(), UiRect(0, 0, 20, 15));
        canvas.setFillColor(colorRed);
        // The rectangle reaches to 100, far past the clip, so the shown area has to end at 20, 15.
        // Right and bottom edges are exclusive: pixel (19, 14) is the last one painted and (20,
        // 14) still holds 0.
        canvas.fillRect({4, 4, 100, 100});
        EXPECT_EQ(window->getPresentCount(), 0) << "shown only when released";
    }
    EXPECT_EQ(window->getPresentCount(), 1);
    EXPECT_EQ(window->takePresented(), UiRect(5, 5, 20, 15));
    EXPECT_EQ(window->pixel(19, 14), colorRed.pixel());
    EXPECT_EQ(window->pixel(20, 14), 0u);
    {
        UiCanvas idle(window, nullptr, UiRect(0, 0, 40, 30));  // draws nothing
    }
    EXPECT_EQ(window->getPresentCount(), 1) << "nothing drawn, nothing shown";
}

TEST_F(HeadlessTest, CanvasWithoutWindowDrawsNothingAndReadsTheScreenCursor)
{
    UiCanvas canvas(nullptr, nullptr, UiRect(0, 0, 10, 10));
    EXPECT_FALSE(canvas.canDraw());
    canvas.fillRect({0, 0, 10, 10});
    canvas.drawText("x", {0, 0, 10, 10});
    platform.setPointer({7, 9}, kRightButton);
    UiPoint p;
    canvas.cursorPosition(p);
    EXPECT_EQ(p, UiPoint(7, 9));
    EXPECT_EQ(canvas.mouseState(), kRightButton);
    EXPECT_FALSE(canvas.detectDoubleClick());
}

TEST_F(HeadlessTest, CursorIsReportedInWindowCoordinatesFromTheOriginAtConstruction)
{
    open();
    // The origin is set before the canvas is built because the canvas takes it at construction.
    // The pointer at {310, 225} less the origin {300, 200} gives {10, 25}; the button and key
    // flags pass through unchanged.
    window->setScreenOrigin({300, 200});
    UiCanvas canvas(window, nullptr, UiRect(0, 0, 40, 30));
    EXPECT_EQ(canvas.getWindowOrigin(), UiPoint(300, 200));
    platform.setPointer({310, 225}, kLeftButton | kShiftKey);
    UiPoint p;
    canvas.cursorPosition(p);
    EXPECT_EQ(p, UiPoint(10, 25));
    EXPECT_EQ(canvas.mouseState(), kLeftButton | kShiftKey);
}

TEST_F(HeadlessTest, PointerScriptFollowsTheClockThatSleepingMoves)
{
    platform.setTicks(5000);
    platform.setPointer({0, 0}, 0);
    // Entries take effect once the clock has reached their time. Starting at 5000, the first is
    // due at once and replaces the position from setPointer(); at 5010 it still holds, at 5020 the
    // second takes over, and at 5035 the third, due at 5030, does.
    platform.addPointerState(5000, {1, 1}, kLeftButton);
    platform.addPointerState(5020, {2, 2}, kLeftButton | kControlKey);
    platform.addPointerState(5030, {3, 3}, 0);
    UiPlatform& p = UiPlatform::get();
    EXPECT_EQ(p.pointerState(nullptr).screen, UiPoint(1, 1));
    p.sleep(10);
    EXPECT_EQ(p.pointerState(nullptr).modifiers, kLeftButton);
    p.sleep(10);
    EXPECT_EQ(p.pointerState(nullptr).modifiers, kLeftButton | kControlKey);
    EXPECT_EQ(p.ticks(), 5020u);
    p.sleep(15);
    EXPECT_EQ(p.pointerState(nullptr).screen, UiPoint(3, 3));
    EXPECT_EQ(platform.getSleptMs(), 35u);
    EXPECT_EQ(platform.getSleepCount(), 3);

    // A step per reading keeps loops that never sleep moving through the script.
    platform.addPointerState(5100, {4, 4}, kMiddleButton);
    // From 5035 the entry at 5100 is 65 ms away, so at 20 ms a reading it comes due after about
    // four readings. The limit of 100 keeps a broken step from hanging the test.
    platform.setStepPerReading(20);
    int readings = 0;
    while (p.pointerState(nullptr).modifiers != kMiddleButton && readings < 100)
        ++readings;
    EXPECT_LT(readings, 10);
}

TEST_F(HeadlessTest, EventsReachTheListenerInOrder)
{
    open();
    window->postButtonDown(1, {3, 4}, kLeftButton);
    window->postPaint({0, 0, 5, 5});
    window->postMotion({6, 7}, kLeftButton | kShiftKey);
    window->postButtonUp(1, {8, 9}, kShiftKey);
    window->postWheel({1, 1}, -1.0f);
    window->postUnmap();
    window->postPaint({1, 1, 2, 2});
    EXPECT_EQ(window->pendingEventCount(), 7);
    window->pumpEvents();
    // Left button and shift make 9 together and shift alone is 8, so the motion holds both and the
    // release has already dropped the button.
    const std::vector<std::string> expected = {"button 1 at 3,4", "paint", "motion 6,7 holding 9",
                                               "up 1 at 8,9 holding 8", "wheel -1", "unmap", "paint"};
    EXPECT_EQ(listener.log, expected);
    EXPECT_EQ(listener.paints.back(), UiRect(1, 1, 2, 2));
    EXPECT_EQ(window->pendingEventCount(), 0);
}

TEST_F(HeadlessTest, PointerFollowsTheEventsItIsHandedOn)
{
    open();
    window->setScreenOrigin({100, 50});
    platform.setPointer({0, 0}, 0);
    // Event points are in window coordinates, but the platform reports the pointer in screen
    // coordinates, so {3, 4} in a window at {100, 50} must come back as {103, 54}.
    window->postButtonDown(1, {3, 4}, kLeftButton);
    window->pumpEvents();
    UiPointerState state = platform.pointerState(window);
    EXPECT_EQ(state.screen, UiPoint(103, 54));
    EXPECT_EQ(state.modifiers, kLeftButton);
    window->postMotion({10, 20}, kLeftButton | kAltKey);
    window->pumpEvents();
    state = platform.pointerState(window);
    EXPECT_EQ(state.screen, UiPoint(110, 70));
    EXPECT_EQ(state.modifiers, kLeftButton | kAltKey);
    window->postButtonUp(1, {11, 21}, kAltKey);
    window->pumpEvents();
    EXPECT_EQ(platform.pointerState(window).modifiers, kAltKey);
    // A script entry still to come takes over when its time comes.
    platform.addPointerState(platform.peekTicks() + 10, {1, 1}, kRightButton);
    window->postMotion({12, 22}, kLeftButton);
    window->pumpEvents();
    EXPECT_EQ(platform.pointerState(window).modifiers, kLeftButton);
    platform.advance(10);
    EXPECT_EQ(platform.pointerState(window).modifiers, kRightButton);
}

TEST_F(HeadlessTest, DestroyEndsTheWindowsEvents)
{
    open();
    // One paint is queued behind the destroy and another is posted to the dead window; neither may
    // reach the listener. The window object itself stays valid for isAlive() and the second pump,
    // and the fixture still deletes it, though windowOf() no longer finds it.
    window->postDestroy();
    window->postPaint({0, 0, 1, 1});
    window->pumpEvents();
    EXPECT_FALSE(window->isAlive());
    window->postPaint({0, 0, 1, 1});
    window->pumpEvents();
    const std::vector<std::string> expected = {"destroy"};
    EXPECT_EQ(listener.log, expected);
    EXPECT_EQ(platform.windowOf(&parent), nullptr);
}

TEST_F(HeadlessTest, DropsCarryFilesOrOneText)
{
    open();
    window->postDrop({"/tmp/a.wav", "/tmp/b c.wav"}, UiPlatformDropKind::Files, {2, 2});
    window->pumpEvents();
    EXPECT_EQ(listener.dropKind, UiPlatformDropKind::Files);
    EXPECT_EQ(listener.dropCount, 2);
    EXPECT_EQ(listener.dropped, (std::vector<std::string>{"/tmp/a.wav", "/tmp/b c.wav"}));
    listener.dropped.clear();
    window->postDrop({"some text"}, UiPlatformDropKind::Text, {2, 2});
    window->pumpEvents();
    EXPECT_EQ(listener.dropKind, UiPlatformDropKind::Text);
    EXPECT_EQ(listener.dropCount, 9);
    EXPECT_EQ(listener.dropped, (std::vector<std::string>{"some text"}));
}

// Presses the left button again `after` ms into the wait.
struct DoubleClickListener : RecordingListener {
    HeadlessPlatform* platform = nullptr;
    HeadlessWindow* window = nullptr;
    int secondPressAfter = -1;
    // These three lists grow together, one entry for each press handled, so the same index
    // describes one press: the answer, the clock time spent and the events left in the queue.
    std::vector<bool> results;
    std::vector<std::uint32_t> waited;
    std::vector<int> queuedAfter;

    void onButtonDown(int, UiPoint, int) override
    {
        UiCanvas canvas(window, nullptr, UiRect(0, 0, 10, 10));
        const std::uint32_t before = platform->peekTicks();
        // Reset to -1 before the wait, so that just this press posts another. A second press left
        // in the queue is later handled here too, and without the reset it would post a third, and
        // so on for as long as events are pumped.
        const int after = std::exchange(secondPressAfter, -1);
        if (after >= 0) {
            // The second press arrives while the wait runs: post it from the clock's side.
            platform->advance(static_cast<std::uint32_t>(after));
            window->postButtonDown(1, {1, 1}, kLeftButton);
        }
        results.push_back(canvas.detectDoubleClick());
        // The time includes the advance above, so a wait that answers at once reports exactly
        // `after` ms.
        waited.push_back(platform->peekTicks() - before);
        queuedAfter.push_back(window->pendingEventCount());
    }
};

TEST_F(HeadlessTest, DoubleClickWaitsForASecondPressWithinTheTime)
{
    DoubleClickListener l;
    l.platform = &platform;
    window = static_cast<HeadlessWindow*>(platform.createWindow(&parent, 10, 10, &l));
    l.window = window;
    constexpr std::uint32_t kTime = HeadlessPlatform::kDefaultDoubleClickMs;

    // A second press within the time: true, and the press is taken from the queue.
    l.secondPressAfter = 100;
    window->postButtonDown(1, {1, 1}, kLeftButton);
    window->pumpEvents();
    // The wait has swallowed the second press: results has one entry because that press did not
    // get a handler call of its own.
    ASSERT_EQ(l.results.size(), 1u);
    EXPECT_TRUE(l.results[0]);
    EXPECT_EQ(l.queuedAfter[0], 0);
    EXPECT_LT(l.waited[0], 110u);

    // None: false once the whole time has run out.
    window->postButtonDown(1, {1, 1}, kLeftButton);
    window->pumpEvents();
    ASSERT_EQ(l.results.size(), 2u);
    EXPECT_FALSE(l.results[1]);
    EXPECT_GE(l.waited[1], kTime);
    EXPECT_LT(l.waited[1], kTime + 10);

    // The time is already over when the wait begins: false at once, and the second press
    // stays queued, to be handled as a press of its own.
    l.secondPressAfter = static_cast<int>(kTime) + 20;
    window->postButtonDown(1, {1, 1}, kLeftButton);
    window->pumpEvents();
    // Four, not three: the same pumpEvents() call goes on to the press left in the queue, and that
    // one adds a result of its own. The checks below look at index 2, the press that posted it,
    // where waited equals kTime + 20 because the wait itself added nothing.
    ASSERT_EQ(l.results.size(), 4u);
    EXPECT_FALSE(l.results[2]);
    EXPECT_EQ(l.waited[2], kTime + 20);
    EXPECT_EQ(l.queuedAfter[2], 1);
}

}  // namespace
