// The one editor operation a host may call from another thread than the editor's: parameter
// changes only raise the update flag, which the editor's idle takes. Run under ThreadSanitizer.

#include "tests/ui/UiTestEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tessivane;

using namespace uitest;

TEST_F(EditorFixture, ParameterChangesFromAnotherThreadOnlyRaiseTheUpdateFlag)
{
    constexpr int kChanges = 20000;
    std::atomic<bool> done{false};
    std::thread parameters([&] {
        for (int i = 0; i < kChanges; ++i)
            editor->setParameter(i % 16, static_cast<float>(i) / kChanges);
        done.store(true, std::memory_order_release);
    });
    int idles = 0;
    while (!done.load(std::memory_order_acquire)) {
        idle();
        ++idles;
    }
    parameters.join();
    idle();  // the last change is seen
    const int updates = editor->updates;
    idle();
    EXPECT_EQ(editor->updates, updates);  // and taken once
    EXPECT_GE(updates, 1);
    EXPECT_LE(updates, idles + 2);
}
