#include "Tarvo/Toys/WinterToyArt.h"
#include "support/Patience.h"

#include <QTest>

#include <gtest/gtest.h>

// Its own process: the pictures are made once per process.
TEST(WinterToyArtBakedAhead, SnowballsComeFromThePoolAndTheToysBakeNothing)
{
    EXPECT_FALSE(WinterToyArt::bakingAhead());
    WinterToyArt::bakeAhead();
    // Toys wait for the pictures while they are on the pool.
    EXPECT_TRUE(WinterToyArt::bakingAhead());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return WinterToyArt::cachedBallCount() == 3 && WinterToyArt::cachedTrimCount() == 4; }, generousWaitMs));
    EXPECT_FALSE(WinterToyArt::bakingAhead());
    // Three sprites, three balls and four trims, all on the pool.
    EXPECT_EQ(WinterToyArt::bakeCount(), 10);

    for (const int size : {0, 1, 2}) {
        for (const bool blue : {false, true}) {
            const WinterToyArt::BallLayers layers = WinterToyArt::ball(size, blue);
            EXPECT_FALSE(layers.ball->contents().isNull()) << size << blue;
            EXPECT_EQ(layers.trim->contents().isNull(), size == 2) << size << blue;
        }
    }
    EXPECT_FALSE(WinterToyArt::treeSprite().isNull());
    EXPECT_EQ(WinterToyArt::bakeCount(), 10);

    // The same pictures the GUI thread makes.
    EXPECT_EQ(WinterToyArt::ball(1, true).trim->contents(), WinterToyArt::bakeTrim(1, true));
    EXPECT_EQ(WinterToyArt::ball(2, false).ball->contents(), WinterToyArt::bakeBall(2));
}
