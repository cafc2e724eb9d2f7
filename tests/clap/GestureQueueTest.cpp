// The queue of the editor's edits: order kept across the ring's wrap, and when it fills, values
// dropped before any gesture's end, a begin only with room for its end.

#include "clap/GestureQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tessivane::clap::GestureQueue;
using Kind = GestureQueue::Kind;

std::vector<GestureQueue::Item> drained(GestureQueue& q)
{
    std::vector<GestureQueue::Item> items;
    q.drain([&](const GestureQueue::Item& item) { items.push_back(item); });
    return items;
}

TEST(GestureQueue, KeepsOrderAcrossTheWrap)
{
    GestureQueue q;
    for (int round = 0; round < 5; ++round) {
        // 700 per round: the counters pass the capacity several times.
        ASSERT_TRUE(q.push({Kind::begin, 3, 0.0}));
        for (int i = 0; i < 698; ++i)
            ASSERT_TRUE(q.push({Kind::value, 3, i / 1000.0}));
        ASSERT_TRUE(q.push({Kind::end, 3, 0.0}));
        const auto items = drained(q);
        ASSERT_EQ(items.size(), 700u);
        EXPECT_EQ(items.front().kind, Kind::begin);
        EXPECT_EQ(items.back().kind, Kind::end);
        for (int i = 0; i < 698; ++i)
            EXPECT_EQ(items[static_cast<std::size_t>(i) + 1].value, i / 1000.0) << "round " << round;
        EXPECT_TRUE(q.empty());
    }
}

TEST(GestureQueue, AFullQueueDropsValuesNeverAnEnd)
{
    GestureQueue q;
    ASSERT_TRUE(q.push({Kind::begin, 1, 0.0}));
    ASSERT_TRUE(q.push({Kind::begin, 2, 0.0}));
    int values = 0;
    while (q.push({Kind::value, 1, 0.5}))
        ++values;
    // Room is kept for the two open gestures' ends.
    EXPECT_EQ(values, static_cast<int>(GestureQueue::kCapacity) - 2 - 2);
    EXPECT_FALSE(q.push({Kind::begin, 3, 0.0})) << "a begin without room for its end";
    EXPECT_TRUE(q.push({Kind::end, 1, 0.0}));
    EXPECT_TRUE(q.push({Kind::end, 2, 0.0}));
    EXPECT_FALSE(q.push({Kind::value, 1, 0.5}));
    const auto items = drained(q);
    ASSERT_EQ(items.size(), GestureQueue::kCapacity);
    EXPECT_EQ(items[items.size() - 2].kind, Kind::end);
    EXPECT_EQ(items.back().kind, Kind::end);
    EXPECT_TRUE(q.push({Kind::begin, 3, 0.0})) << "room again once drained";
}

} // namespace
