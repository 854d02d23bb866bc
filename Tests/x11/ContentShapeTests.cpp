// A shaped window's bounding shape: coarse cells around what it draws. It
// must hold every drawn pixel the moment it is drawn (or the compositor cuts
// it off), stay put while what is drawn moves within its cells, and give
// back what no longer shows only when asked.
#include "platform/surfaces/ContentShape.h"
#include "support/RegionArea.h"

#include <QRegion>

#include <gtest/gtest.h>

namespace {

const QSize screen(1920, 1080);

} // namespace

TEST(ContentShape, HoldsWhatIsDrawnWithAMarginInCoarseCells)
{
    struct Case
    {
        const char* name;
        std::vector<QRect> logical;
        std::vector<QRect> device;
        double ratio;
        QRect mustHold; // logical pixels
    };
    const Case cases[] = {
        {"a cap on a title bar", {QRect(324, 280, 452, 12)}, {}, 1.0, QRect(316, 272, 468, 28)},
        {"a chip drawn at scale 2", {}, {QRect(1000, 600, 9, 9)}, 2.0, QRect(492, 292, 21, 21)},
        {"a grain in the screen's corner", {QRect(1915, 1075, 10, 10)}, {}, 1.0, QRect(1907, 1067, 13, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentShape shape;
        shape.reset(screen);
        shape.setWanted(c.logical, c.device, c.ratio, false);
        QRegion added;
        ASSERT_TRUE(shape.grow(&added));
        EXPECT_EQ(added, shape.region());
        EXPECT_TRUE(shape.region().contains(c.mustHold));
        // Whole cells, within the window, and little of it.
        EXPECT_EQ(shape.region() & QRect(QPoint(), screen), shape.region());
        for (const QRect& rect : shape.region()) {
            EXPECT_EQ(rect.left() % ContentShape::cell, 0);
            EXPECT_EQ(rect.top() % ContentShape::cell, 0);
        }
        EXPECT_LT(areaOf(shape.region()), qint64(screen.width()) * screen.height() / 50);
        // Drawn again the same: nothing to send.
        EXPECT_FALSE(shape.grow(&added));
        EXPECT_FALSE(shape.hasSurplus());
    }
}

TEST(ContentShape, GrowsAtOnceAndGivesBackOnlyWhenAsked)
{
    ContentShape shape;
    shape.reset(screen);
    const QRect cap(100, 100, 200, 10);
    shape.setWanted({cap}, {}, 1.0, false);
    ASSERT_TRUE(shape.grow(nullptr));
    const QRegion first = shape.region();

    // A cap that deepens a little or whose window moves a few pixels stays
    // in its cells.
    shape.setWanted({cap.adjusted(3, -2, 3, 0)}, {}, 1.0, false);
    EXPECT_FALSE(shape.grow(nullptr));
    EXPECT_FALSE(shape.hasSurplus());

    // Moved far: the new place is added at once, the old one kept...
    const QRect moved = cap.translated(600, 400);
    shape.setWanted({moved}, {}, 1.0, false);
    QRegion added;
    ASSERT_TRUE(shape.grow(&added));
    EXPECT_TRUE(added.contains(moved));
    EXPECT_TRUE((added & first).isEmpty());
    EXPECT_TRUE(shape.region().contains(cap));
    EXPECT_TRUE(shape.hasSurplus());
    // ...until the shape is told to shrink.
    ASSERT_TRUE(shape.shrink());
    EXPECT_TRUE(shape.region().contains(moved));
    EXPECT_FALSE(shape.region().intersects(cap));
    EXPECT_FALSE(shape.shrink());

    // Nothing drawn: nothing left once it shrinks.
    shape.setWanted({}, {}, 1.0, false);
    EXPECT_FALSE(shape.grow(nullptr));
    ASSERT_TRUE(shape.shrink());
    EXPECT_TRUE(shape.region().isEmpty());

    // Everything drawn: the whole window.
    shape.setWanted({}, {}, 1.0, true);
    ASSERT_TRUE(shape.grow(nullptr));
    EXPECT_EQ(shape.region(), QRegion(QRect(QPoint(), screen)));
}

TEST(ContentShape, IsSetAnewAfterAReset)
{
    // After a resize the server's shape is not known: the next frame sets
    // it whole, even when what is drawn is the same or nothing.
    ContentShape shape;
    shape.reset(screen);
    shape.setWanted({QRect(10, 10, 20, 20)}, {}, 1.0, false);
    ASSERT_TRUE(shape.grow(nullptr));
    shape.reset(QSize(1280, 720));
    shape.setWanted({QRect(10, 10, 20, 20)}, {}, 1.0, false);
    QRegion added;
    ASSERT_TRUE(shape.grow(&added));
    EXPECT_EQ(added, shape.region());
    shape.reset(QSize(1280, 720));
    shape.setWanted({}, {}, 1.0, false);
    EXPECT_TRUE(shape.grow(nullptr));
    EXPECT_TRUE(shape.region().isEmpty());
}
