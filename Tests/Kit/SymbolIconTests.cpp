// Every symbol the screens name has a drawing of its own.
#include "Tarvo/Kit/SymbolIcon.h"

#include "core/EffectID.h"

#include <gtest/gtest.h>

namespace {

// Counts the pixels that are more than half opaque, so the faint edges left by smoothing do not
// pass for ink.
int inkedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128;
    }
    return n;
}

} // namespace

TEST(SymbolIcon, DrawsEverySymbolTheScreensName)
{
    QStringList names = {
        // The status menu.
        "arrow.clockwise", "photo.on.rectangle.angled", "slider.horizontal.3", "display", "speaker.wave.2",
        "rectangle.inset.filled", "macwindow", "snowflake", "moon", "timer", "arrow.down.circle", "ladybug",
        "pawprint", "gift", "sparkles", "gearshape", "power",
        // The settings panes.
        "cloud.sun", "info.circle", "sun.max", "cloud", "cloud.fog", "cloud.rain", "cloud.bolt.rain", "leaf",
        "camera.macro", "wand.and.stars", "checkmark.circle.fill", "cloud.snow", "hand.draw"};
    // The effects' names are taken from the type itself, so a new effect is covered here without a
    // change to the list. A name that comes twice is just drawn twice.
    for (const EffectID effect : EffectID::allCases())
        names << effect.symbolName();

    for (const QString& name : names) {
        // An unknown name ends the test at once, with the name in the message, before its null
        // image is measured.
        ASSERT_TRUE(SymbolIcon::isKnown(name)) << name.toStdString();
        const QImage image = SymbolIcon::drawn(name, 32, Qt::white);
        ASSERT_EQ(image.size(), QSize(32, 32));
        const int ink = inkedPixels(image);
        // Something is drawn, and it is a symbol, not a filled square.
        EXPECT_GT(ink, 20) << name.toStdString();
        // The limit is 768 of the 1024 pixels.
        EXPECT_LT(ink, 32 * 32 * 3 / 4) << name.toStdString();
        EXPECT_FALSE(SymbolIcon::icon(name, Qt::white).isNull()) << name.toStdString();
    }
}

TEST(SymbolIcon, AnUnknownNameGivesNoImage)
{
    // The three ways in have to agree on an unknown name: isKnown says no, and both the icon and
    // the drawing come back null rather than as an empty picture of the size asked for.
    EXPECT_FALSE(SymbolIcon::isKnown(QStringLiteral("applelogo")));
    EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("applelogo"), Qt::white).isNull());
    EXPECT_TRUE(SymbolIcon::drawn(QStringLiteral("applelogo"), 16, Qt::white).isNull());
}

TEST(SymbolIcon, DrawsInTheGivenColour)
{
    const QImage amber = SymbolIcon::drawn(QStringLiteral("sun.max"), 24, QColor(245, 184, 112));
    // The ring of the sun passes through (12, 7.5).
    const QColor c = amber.pixelColor(12, 7);
    // The alpha is checked first, because the colour of a nearly transparent pixel is too coarse
    // to compare. The tolerance of 3 leaves room for rounding where the ring's edge is blended.
    ASSERT_GT(c.alpha(), 128);
    EXPECT_NEAR(c.red(), 245, 3);
    EXPECT_NEAR(c.green(), 184, 3);
}
