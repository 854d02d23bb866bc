// A frame's damage goes to the X server as a few merged rectangles. They
// must hold every pixel that changed (or a flake stays behind on screen),
// stay few however scattered the drawing, and not grow to the whole window
// for sparse snow.
#include "platform/surfaces/DamageBands.h"

#include <QRandomGenerator>
#include <QRegion>

#include <gtest/gtest.h>

namespace {

const QSize screen(1920, 1080);

qint64 areaOf(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& rect : region)
        area += qint64(rect.width()) * rect.height();
    return area;
}

} // namespace

TEST(DamageBands, HoldsEveryChangedPixelInFewRectangles)
{
    struct Case
    {
        const char* name;
        int flakes;
        int size;
        int maxRects;
        double maxShare; // of the screen
    };
    const Case cases[] = {
        {"a few flakes", 12, 10, 24, 0.02},
        {"sparse snow", 150, 10, DamageBands::rectBudget, 0.2},
        {"dense snow", 1500, 10, DamageBands::rectBudget, 1.0},
        {"big leaves", 60, 60, DamageBands::rectBudget, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRandomGenerator random(11);
        DamageBands damage;
        damage.reset(screen);
        std::vector<QRect> drawn;
        for (int i = 0; i < c.flakes; ++i) {
            // Partly outside the screen now and then.
            const QRect flake(random.bounded(-20, screen.width() + 20), random.bounded(-20, screen.height() + 20),
                              c.size, c.size);
            drawn.push_back(flake);
            damage.add(flake);
        }
        const QRegion region = damage.region();
        for (const QRect& flake : drawn) {
            const QRect seen = flake.intersected(QRect(QPoint(), screen));
            ASSERT_TRUE(seen.isEmpty() || region.intersected(seen) == QRegion(seen)) << flake.x() << "," << flake.y();
        }
        EXPECT_LE(region.rectCount(), c.maxRects);
        EXPECT_LE(double(areaOf(region)), c.maxShare * screen.width() * screen.height());
        EXPECT_TRUE(QRect(QPoint(), screen).contains(region.boundingRect()));
        // The rectangles are what QRegion would make of them itself: none
        // overlap, so no pixel is sent twice.
        QRegion united;
        for (const QRect& rect : region)
            united += rect;
        EXPECT_EQ(areaOf(united), areaOf(region));
    }
}

TEST(DamageBands, NothingAllOrAnOddSizedWindow)
{
    DamageBands damage;
    damage.reset(QSize(100, 70));
    EXPECT_TRUE(damage.isEmpty());
    EXPECT_TRUE(damage.region().isEmpty());
    damage.add(QRect(200, 10, 5, 5)); // off the window
    EXPECT_TRUE(damage.region().isEmpty());

    // The cells at the right and bottom edges are cut at the window's edge.
    damage.add(QRect(95, 65, 10, 10));
    EXPECT_EQ(damage.region(), QRegion(QRect(88, 64, 12, 6)));

    damage.addAll();
    EXPECT_TRUE(damage.coversAll());
    EXPECT_EQ(damage.region(), QRegion(QRect(0, 0, 100, 70)));
    damage.reset(QSize(100, 70));
    EXPECT_TRUE(damage.region().isEmpty());
}

TEST(DamageBands, ThinStreaksAreSentNarrowWithinTheBudget)
{
    // Rain: a few hundred thin slanted streaks, each where it was and where
    // it is. Rounded out to wide cells they would add up to most of the
    // screen; sent narrow, a small part of it.
    QRandomGenerator random(5);
    DamageBands damage;
    damage.reset(screen);
    std::vector<QRect> drawn;
    for (int i = 0; i < 220; ++i) {
        const QRect was(random.bounded(screen.width()), random.bounded(screen.height()), 4, 26);
        const QRect is = was.translated(3, 16);
        drawn.push_back(was);
        drawn.push_back(is);
        damage.add(was);
        damage.add(is);
    }
    const QRegion region = damage.region();
    for (const QRect& streak : drawn) {
        const QRect seen = streak.intersected(QRect(QPoint(), screen));
        ASSERT_TRUE(region.intersected(seen) == QRegion(seen)) << streak.x() << "," << streak.y();
    }
    EXPECT_LE(region.rectCount(), DamageBands::rectBudget);
    EXPECT_LE(double(areaOf(region)), 0.25 * screen.width() * screen.height());

    // Over the budget, the narrowest gaps close first: still every pixel,
    // and no more rectangles than allowed.
    damage.reset(screen);
    drawn.clear();
    for (int i = 0; i < 1200; ++i) {
        const QRect streak(random.bounded(screen.width()), random.bounded(screen.height()), 4, 40);
        drawn.push_back(streak);
        damage.add(streak);
    }
    const QRegion dense = damage.region();
    for (const QRect& streak : drawn) {
        const QRect seen = streak.intersected(QRect(QPoint(), screen));
        ASSERT_TRUE(dense.intersected(seen) == QRegion(seen)) << streak.x() << "," << streak.y();
    }
    EXPECT_LE(dense.rectCount(), DamageBands::rectBudget);
}
