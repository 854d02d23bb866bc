// A full-screen transparent window holding a little content gets a bounding
// shape around it, so a compositor blends only that. The shape must always
// hold everything drawn (or it is cut off on screen), widen at once, shrink
// seldom, and give way to the whole window for content spread everywhere.
#include "platform/surfaces/ContentShape.h"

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

// Frames of `drawn` every 1/30 s from `from` to `to`; whether the shape
// changed on any of them.
bool frames(ContentShape& shape, const std::vector<QRect>& drawn, double from, double to)
{
    bool changed = false;
    for (double t = from; t < to; t += 1.0 / 30.0) {
        for (const QRect& rect : drawn)
            shape.mark(rect);
        changed = shape.update(t) || changed;
    }
    return changed;
}

} // namespace

TEST(ContentShape, SmallContentGetsAShapeThatHoldsItAndWidensAtOnce)
{
    ContentShape shape;
    shape.reset(screen);
    EXPECT_TRUE(shape.isWhole());
    const QRect ground(0, 1000, 1920, 80);
    const QRect cap(300, 280, 400, 30);
    EXPECT_TRUE(frames(shape, {ground, cap}, 0.0, 5.0));
    ASSERT_FALSE(shape.isWhole());
    const QRegion held = shape.region();
    EXPECT_EQ(held.intersected(ground), QRegion(ground));
    EXPECT_EQ(held.intersected(cap), QRegion(cap));
    EXPECT_LT(areaOf(held), qint64(screen.width()) * screen.height() / 4);
    EXPECT_TRUE(QRect(QPoint(), screen).contains(held.boundingRect()));

    // Steady content changes nothing.
    EXPECT_FALSE(frames(shape, {ground, cap}, 5.0, 9.0));

    // A sled far from everything: the shape takes it in on that very frame,
    // and says what it gained (to be sent again).
    const QRect sled(1500, 100, 120, 60);
    shape.mark(ground);
    shape.mark(cap);
    shape.mark(sled);
    ASSERT_TRUE(shape.update(9.1));
    EXPECT_EQ(shape.region().intersected(sled), QRegion(sled));
    EXPECT_EQ(shape.added().intersected(sled), QRegion(sled));
    EXPECT_TRUE(shape.added().intersected(cap).isEmpty());
}

TEST(ContentShape, WhatIsGoneDropsOutSeldomAndWhatStaysIsKept)
{
    ContentShape shape;
    shape.reset(screen);
    const QRect cap(300, 280, 400, 30);
    const QRect other(1200, 600, 300, 30);
    frames(shape, {cap, other}, 0.0, 5.0);
    ASSERT_FALSE(shape.isWhole());
    // The other window closes: its cap is drawn no more. For the hold the
    // shape keeps it; then it drops out, in one change.
    int changes = 0;
    for (double t = 5.0; t < 12.0; t += 1.0 / 30.0) {
        shape.mark(cap);
        changes += shape.update(t) ? 1 : 0;
        if (t < 4.9 + ContentShape::holdSeconds)
            ASSERT_EQ(shape.region().intersected(other), QRegion(other)) << t;
    }
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(shape.region().intersected(other).isEmpty());
    EXPECT_EQ(shape.region().intersected(cap), QRegion(cap));
}

TEST(ContentShape, ContentOverMostOfTheWindowKeepsItWhole)
{
    ContentShape shape;
    shape.reset(screen);
    // Snow everywhere.
    EXPECT_FALSE(frames(shape, {QRect(QPoint(), screen)}, 0.0, 6.0));
    EXPECT_TRUE(shape.isWhole());
    shape.reset(screen);
    shape.markAll();
    EXPECT_FALSE(shape.update(0.0));
    EXPECT_FALSE(frames(shape, {}, 0.0, 2.0));
    EXPECT_TRUE(shape.isWhole());

    // Shaped, then the content spreads past the share: the whole window
    // again, and all that was outside is to be sent.
    shape.reset(screen);
    const QRect band(0, 0, 1920, 100);
    frames(shape, {band}, 0.0, 5.0);
    ASSERT_FALSE(shape.isWhole());
    const QRegion before = shape.region();
    shape.mark(QRect(0, 0, 1920, 900));
    ASSERT_TRUE(shape.update(5.1));
    EXPECT_TRUE(shape.isWhole());
    EXPECT_EQ(shape.added(), QRegion(QRect(QPoint(), screen)) - before);
}
