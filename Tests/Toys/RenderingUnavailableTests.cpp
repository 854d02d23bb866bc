#include "Tarvo/Toys/WinterToyArt.h"

#include <gtest/gtest.h>

// Its own process: the fixed sprites are made once per process.
TEST(WinterToyArtWithoutRenderer, SpritesStayMissingAndBallsAreTriedAgain)
{
    WinterToyArt::setRenderingAvailable(false);
    EXPECT_TRUE(WinterToyArt::treeSprite().isNull());
    EXPECT_TRUE(WinterToyArt::sledSprite().isNull());
    const auto missing = WinterToyArt::ball(0, true);
    EXPECT_TRUE(missing.ball->contents().isNull());
    EXPECT_TRUE(missing.trim->contents().isNull());
    EXPECT_EQ(missing.ball->bounds(), QRectF(0, 0, 19, 19));
    EXPECT_EQ(WinterToyArt::bakeCount(), 0);

    WinterToyArt::setRenderingAvailable(true);
    // The sprites are not tried again ...
    EXPECT_TRUE(WinterToyArt::treeSprite().isNull());
    EXPECT_EQ(WinterToyArt::bakeCount(), 0);
    // ... the ball and its trim are.
    const auto found = WinterToyArt::ball(0, true);
    EXPECT_FALSE(found.ball->contents().isNull());
    EXPECT_FALSE(found.trim->contents().isNull());
    EXPECT_EQ(WinterToyArt::bakeCount(), 2);
}
