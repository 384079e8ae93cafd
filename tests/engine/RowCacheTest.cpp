// The kept rows: which line a slot holds, what an edit makes stale, and how
// far a row stays good after an insertion into its line.

#include "engine/RowCache.h"

#include <gtest/gtest.h>

namespace {

using engine::RowCache;

// A row for `line` as a paint leaves it: `columns` formatted, `bytes` long.
RowCache::Row& paint(RowCache& cache, int line, int columns, uint16_t bytes,
                     bool complete = false) {
    RowCache::Row& r = cache.rowFor(line);
    r.columns = static_cast<int16_t>(columns);
    r.bytes = bytes;
    r.complete = complete;
    return r;
}

TEST(RowCache, LinesShareASlotByTheViewsHeightAndANewFitForgetsThem) {
    RowCache cache;
    EXPECT_EQ(cache.find(0), nullptr); // before any fit
    cache.fit(3, 0x1707);
    paint(cache, 1, 10, 5);
    paint(cache, 2, 10, 6);
    ASSERT_NE(cache.find(1), nullptr);
    EXPECT_EQ(cache.find(1)->bytes, 5);
    EXPECT_EQ(cache.find(4), nullptr); // same slot, another line
    // Line 4 takes line 1's slot, starting afresh.
    RowCache::Row& r = cache.rowFor(4);
    EXPECT_EQ(r.columns, -1);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.resumeBytes, 0);
    EXPECT_EQ(cache.find(1), nullptr);
    // Taking the slot of the line it holds keeps what was formatted.
    EXPECT_EQ(cache.rowFor(2).columns, 10);
    // The same fit keeps the rows; another height or colour pair drops them.
    cache.fit(3, 0x1707);
    EXPECT_NE(cache.find(2), nullptr);
    cache.fit(3, 0x1708);
    EXPECT_EQ(cache.find(2), nullptr);
    paint(cache, 2, 10, 6);
    cache.fit(4, 0x1708);
    EXPECT_EQ(cache.find(2), nullptr);
    EXPECT_EQ(cache.find(-1), nullptr);
}

TEST(RowCache, ForgetReachesOneLineOrAllAfter) {
    RowCache cache;
    cache.fit(5, 0);
    for (int line = 0; line < 5; ++line)
        paint(cache, line, 8, 4);
    cache.forget(1, RowCache::Reach::Line);
    cache.forget(6, RowCache::Reach::Line); // line 1's slot, another line: no effect
    EXPECT_EQ(cache.find(1), nullptr);
    EXPECT_NE(cache.find(2), nullptr);
    cache.forget(3, RowCache::Reach::LineAndAfter);
    EXPECT_NE(cache.find(0), nullptr);
    EXPECT_NE(cache.find(2), nullptr);
    EXPECT_EQ(cache.find(3), nullptr);
    EXPECT_EQ(cache.find(4), nullptr);
    cache.clear();
    EXPECT_EQ(cache.find(0), nullptr);
}

TEST(RowCache, AnInsertionKeepsTheColumnsBeforeItsAnchor) {
    struct Case {
        const char* name;
        int anchorColumn;
        int columns;      // expected formatted columns after the insertion
        int resumeColumn; // and where formatting goes on
        uint16_t resumeBytes;
    };
    const Case cases[] = {
        // The anchor lies in the formatted columns: those before it stay.
        {"inside", 6, 6, 6, 7},
        {"at the end", 20, 20, 20, 7},
        // Beyond them: the row goes on from where it could before.
        {"beyond", 25, 4, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowCache cache;
        cache.fit(2, 0);
        RowCache::Row& r = paint(cache, 1, 20, 30, true);
        r.resumeColumn = 4;
        r.resumeBytes = 3;
        cache.keepUpTo(1, 7, c.anchorColumn, 2);
        EXPECT_EQ(r.columns, c.columns);
        EXPECT_EQ(r.resumeColumn, c.resumeColumn);
        EXPECT_EQ(r.resumeBytes, c.resumeBytes);
        EXPECT_FALSE(r.complete);
        EXPECT_EQ(r.bytes, 32);
        // Another line's insertion leaves the row alone.
        cache.keepUpTo(3, 0, 0, 5);
        EXPECT_EQ(r.bytes, 32);
    }
}

} // namespace
