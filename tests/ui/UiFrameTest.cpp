// The view tree on the headless platform: routing of presses, wheel turns and drops, the modal
// and focus views, the paint and idle redraw paths, the growable view list, window loss.

#include "tests/ui/UiTestEditor.h"

#include "ui/UiBitmap.h"

#include <gtest/gtest.h>

using namespace tessivane;

using namespace uitest;

namespace {

class FrameTest : public EditorFixture {
protected:
    // Adds a probe view; the frame owns it.
    ProbeView* add(const UiRect& r, const std::string& name)
    {
        auto* v = new ProbeView(r, &log, name);
        EXPECT_TRUE(frame->addView(v));
        return v;
    }
    void click(UiPoint p)
    {
        window->postButtonDown(1, p, kLeftButton);
        window->pumpEvents();
    }
    // Pointer over `p` (window coordinates), nothing held.
    void hover(UiPoint p) { platform.setPointer(p.offsetBy(window->screenOrigin().h, window->screenOrigin().v), 0); }

    std::vector<std::string> log;
};

TEST_F(FrameTest, PressGoesToTheTopmostEnabledViewWithEdgesInside)
{
    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    ProbeView* b = add(UiRect(30, 30, 70, 70), "b");
    struct Case {
        UiPoint point;
        const char* expected;  // nullptr: nobody
    };
    const Case cases[] = {
        {{40, 40}, "press b"},  // overlap: the later view only
        {{20, 20}, "press a"},
        {{10, 10}, "press a"},  // top-left edge pixel
        {{50, 50}, "press b"},  // a's bottom-right edge, inside b as well
        {{70, 70}, "press b"},  // b's right and bottom edge pixel
        {{70, 20}, nullptr},
        {{71, 71}, nullptr},
        {{9, 30}, nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        click(c.point);
        if (c.expected) {
            ASSERT_EQ(log.size(), 1u) << c.point.h << "," << c.point.v;
            EXPECT_EQ(log[0], c.expected) << c.point.h << "," << c.point.v;
        } else {
            EXPECT_TRUE(log.empty()) << c.point.h << "," << c.point.v;
        }
    }
    EXPECT_EQ(b->lastPoint, UiPoint(70, 70));
    EXPECT_EQ(a->lastPoint, UiPoint(10, 10));
}

TEST_F(FrameTest, MouseDisabledViewGetsNoPressOrDropButTheWheel)
{
    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    ProbeView* b = add(UiRect(30, 30, 70, 70), "b");
    b->setMouseEnabled(false);

    click(UiPoint(40, 40));
    EXPECT_EQ(b->presses, 0);
    EXPECT_EQ(a->presses, 1);  // the press falls through to the view below

    window->postDrop({"/tmp/x.wav"}, UiPlatformDropKind::Files, UiPoint(40, 40));
    window->pumpEvents();
    EXPECT_EQ(b->drops, 0);
    EXPECT_EQ(a->drops, 1);

    // The wheel goes to the view under the cursor, enabled or not, with the cursor's point.
    hover(UiPoint(60, 60));
    EXPECT_TRUE(editor->onWheel(1.0f));
    EXPECT_EQ(b->wheels, 1);
    EXPECT_EQ(b->lastPoint, UiPoint(60, 60));
    hover(UiPoint(40, 40));
    EXPECT_TRUE(editor->onWheel(1.0f));
    EXPECT_EQ(b->wheels, 2);
    EXPECT_EQ(a->wheels, 0);
    hover(UiPoint(150, 100));
    EXPECT_FALSE(editor->onWheel(1.0f));
}

TEST_F(FrameTest, WheelFromTheWindowFollowsTheCursor)
{
    window->setScreenOrigin(UiPoint(300, 200));
    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    hover(UiPoint(20, 25));
    window->postWheel(UiPoint(20, 25), 1.0f);
    window->pumpEvents();
    EXPECT_EQ(a->wheels, 1);
    EXPECT_EQ(a->lastPoint, UiPoint(20, 25));  // window coordinates, not screen
}

TEST_F(FrameTest, ModalViewTakesPressesIdleAndPaintsLast)
{
    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    ProbeView* m = add(UiRect(100, 10, 150, 60), "m");
    ProbeView* c = add(UiRect(120, 20, 140, 40), "c");  // added after m, lies over it
    EXPECT_TRUE(frame->setModalView(m));
    EXPECT_FALSE(frame->setModalView(a));  // one at a time
    EXPECT_EQ(frame->getModalView(), m);

    click(UiPoint(20, 20));
    EXPECT_EQ(a->presses, 0);
    click(UiPoint(130, 30));  // inside m and c: the modal view only
    EXPECT_EQ(m->presses, 1);
    EXPECT_EQ(c->presses, 0);

    // A paint draws every view, the modal one again last.
    log.clear();
    paint();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw m", "draw c", "draw m"}));

    // Idle redraws the modal view only, however dirty the others are.
    a->setDirty(true);
    c->setDirty(true);
    m->setDirty(true);
    log.clear();
    idle();
    EXPECT_EQ(log, (std::vector<std::string>{"draw m"}));
    EXPECT_TRUE(a->isDirty());

    // Without it, the frame's own pending full draw comes first (it keeps the views' dirty
    // flags), then the views still dirty.
    EXPECT_TRUE(frame->setModalView(nullptr));
    log.clear();
    idle();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw m", "draw c"}));
    log.clear();
    idle();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw c"}));
}

TEST_F(FrameTest, RemovedModalOrFocusViewIsForgotten)
{
    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    ProbeView* m = add(UiRect(100, 10, 150, 60), "m");
    frame->setModalView(m);
    frame->setFocusView(m);
    frame->removeView(m, true);  // m is gone now
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    paint();
    idle();
    click(UiPoint(20, 20));
    EXPECT_EQ(a->presses, 1);
}

TEST_F(FrameTest, IdleDrawsNothingBeforeTheFirstPaintAndPaintKeepsDirtyFlags)
{
    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    ProbeView* b = add(UiRect(60, 10, 90, 50), "b");
    ASSERT_TRUE(a->isDirty());
    for (int i = 0; i < 3; ++i)
        idle();
    EXPECT_TRUE(log.empty());

    b->setDirty(false);
    paint();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    EXPECT_TRUE(a->isDirty());   // still dirty after the paint
    EXPECT_FALSE(b->isDirty());  // and the clean one still clean

    // The frame is dirty from construction: the first idle after the paint draws all once more.
    log.clear();
    idle();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw b"}));
    EXPECT_TRUE(a->isDirty());
    // Then only the dirty view, once.
    log.clear();
    idle();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a"}));
    EXPECT_FALSE(a->isDirty());
    log.clear();
    idle();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(frame->needsUpdate());
}

TEST_F(FrameTest, DropsGoFromTheTopUntilOneAccepts)
{
    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    ProbeView* b = add(UiRect(30, 30, 70, 70), "b");
    b->acceptDrops = false;
    const char* files[] = {"/a/one.wav", "/b/two.wav"};
    EXPECT_TRUE(frame->onDrop(files, 2, UiDropKind::Files, UiPoint(40, 40)));
    EXPECT_EQ(log, (std::vector<std::string>{"drop b", "drop a"}));
    EXPECT_EQ(a->dropped, (std::vector<std::string>{"/a/one.wav", "/b/two.wav"}));
    EXPECT_EQ(a->lastCount, 2);

    // Text arrives through the window as one item with its size.
    log.clear();
    window->postDrop({"hello"}, UiPlatformDropKind::Text, UiPoint(20, 20));
    window->pumpEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"drop a"}));
    EXPECT_EQ(a->lastKind, UiDropKind::Text);
    EXPECT_EQ(a->lastCount, 5);
    EXPECT_EQ(a->dropped, (std::vector<std::string>{"hello"}));

    // Nobody accepts: false. A modal or a focus view blocks drops.
    EXPECT_FALSE(frame->onDrop(files, 2, UiDropKind::Files, UiPoint(60, 60)));
    frame->setModalView(a);
    log.clear();
    EXPECT_FALSE(frame->onDrop(files, 2, UiDropKind::Files, UiPoint(20, 20)));
    frame->setModalView(nullptr);
    frame->setFocusView(a);
    EXPECT_FALSE(frame->onDrop(files, 2, UiDropKind::Files, UiPoint(20, 20)));
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameTest, FocusViewLosesFocusOnPressAndReplacement)
{
    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    ProbeView* b = add(UiRect(60, 10, 90, 50), "b");
    frame->setFocusView(a);
    frame->setFocusView(b);
    EXPECT_EQ(a->focusLosses, 1);
    click(UiPoint(20, 20));
    EXPECT_EQ(b->focusLosses, 1);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(a->presses, 1);
}

TEST_F(FrameTest, ViewListGrowsKeepsOrderAndReleases)
{
    std::vector<ProbeView*> views;
    for (int i = 0; i < 25; ++i)
        views.push_back(add(UiRect(i, 0, i + 1, 1), "v" + std::to_string(i)));
    ASSERT_EQ(frame->getViewCount(), 25);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(frame->getView(i), views[i]);
        EXPECT_EQ(views[i]->getFrame(), frame);
    }

    // Removing without release closes the gap and leaves the view alive for the caller.
    ProbeView* kept = views[10];
    EXPECT_TRUE(frame->removeView(kept, false));
    EXPECT_FALSE(frame->containsView(kept));
    EXPECT_EQ(frame->getViewCount(), 24);
    EXPECT_EQ(frame->getView(10), views[11]);
    EXPECT_EQ(kept->getRefCount(), 1);

    // Removing with release lets go of the frame's reference.
    views[3]->retain();
    EXPECT_TRUE(frame->removeView(views[3], true));
    EXPECT_EQ(views[3]->getRefCount(), 1);
    views[3]->release();
    kept->release();

    EXPECT_TRUE(frame->removeAllViews(true));
    EXPECT_EQ(frame->getViewCount(), 0);
    EXPECT_TRUE(frame->addView(new ProbeView(UiRect(0, 0, 5, 5), nullptr, "again")));
}

TEST_F(FrameTest, ReleaseDestroysAtZeroAndIgnoresFurtherCalls)
{
    struct Counted : ProbeView {
        Counted(int* d) : ProbeView(UiRect(0, 0, 1, 1), nullptr, "c"), destroyed(d) {}
        ~Counted() override { ++*destroyed; }
        int* destroyed;
    };
    int destroyed = 0;
    auto* v = new Counted(&destroyed);
    v->retain();
    v->release();
    EXPECT_EQ(destroyed, 0);
    frame->addView(v);
    frame->removeAllViews(true);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FrameTest, DestroyedWindowStopsUpdates)
{
    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    paint();
    window->postDestroy();
    window->pumpEvents();
    EXPECT_FALSE(frame->isWindowOpen());
    a->setDirty(true);
    log.clear();
    idle();
    idle();
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameTest, BackgroundIsPaintedAndRedrawNowDrawsOneView)
{
    std::vector<std::uint32_t> pixels(TestEditor::kWidth * TestEditor::kHeight,
                                      UiColor(1, 2, 3).pixel());
    UiBitmap* panel = new UiBitmap(TestEditor::kWidth, TestEditor::kHeight, pixels.data());
    frame->setBackground(panel);
    frame->setBackground(panel);  // the same again must not free it
    EXPECT_EQ(panel->getRefCount(), 2);
    panel->release();

    ProbeView* a = add(UiRect(10, 10, 50, 50), "a");
    paint();
    EXPECT_EQ(pixel(5, 5), UiColor(1, 2, 3).pixel());
    EXPECT_EQ(pixel(TestEditor::kWidth - 1, TestEditor::kHeight - 1), UiColor(1, 2, 3).pixel());

    log.clear();
    a->redrawNow();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a"}));
    ProbeView stranger(UiRect(0, 0, 5, 5), &log, "stranger");
    log.clear();
    frame->drawViewNow(&stranger);  // not one of the frame's: the whole frame
    EXPECT_EQ(log, (std::vector<std::string>{"draw a"}));
    log.clear();
    editor->redrawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a"}));
}

TEST(FrameWithoutParent, HasNoWindowAndStillHoldsViews)
{
    HeadlessPlatform platform;
    UiPlatform::install(&platform);
    {
        auto* frame = new UiFrame(UiRect(0, 0, 100, 100), nullptr, nullptr);
        EXPECT_FALSE(frame->hasWindow());
        EXPECT_EQ(platform.windowCount(), 0);
        EXPECT_TRUE(frame->addView(new ProbeView(UiRect(0, 0, 5, 5), nullptr, "v")));
        EXPECT_FALSE(frame->enableDropTarget(true));
        frame->idle();
        frame->drawViewNow(nullptr);
        frame->release();
    }
    UiPlatform::install(nullptr);
}

} // namespace
