// The drawn particle pictures: sizes, transparent corners, the rain streak's
// shape and fade, line widths; a picture file that does not decode.
#include "Tarvo/Overlay/ParticleArt.h"

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Draws the particle pictures through the ParticleArt functions and probes single pixels for alpha
// and colour instead of comparing whole images with stored ones. Drawing rows pair a picture with
// its expected size and a name that a failure can report; drawings() builds them and maxAlpha()
// shows that they are not blank. The last test leaves drawing aside and loads files from a
// temporary folder, which it makes the resource root before asking for them.
struct Drawing
{
    const char* name;
    QImage image;
    QSize size;
};

std::vector<Drawing> drawings()
{
    return {
        {"snow-soft", ParticleArt::radial(48, QColor::fromRgbF(1, 1, 1, 0.95f), QColor::fromRgbF(1, 1, 1, 0)), {48, 48}},
        {"snow-crystal", ParticleArt::crystal(48), {48, 48}},
        {"rain", ParticleArt::streak(QSizeF(6, 48)), {6, 48}},
        {"leaf", ParticleArt::leaf(56), {56, 56}},
        {"petal", ParticleArt::petal(40), {40, 40}},
        {"firefly", ParticleArt::radial(64, QColor::fromRgbF(1.0f, 0.82f, 0.45f, 1.0f),
                        QColor::fromRgbF(1.0f, 0.7f, 0.25f, 0.0f)), {64, 64}},
        {"mist", ParticleArt::cloud(QSizeF(420, 200), 0.16), {420, 200}},
        {"cloud", ParticleArt::cloud(QSizeF(520, 240), 0.22), {520, 240}},
        {"dust", ParticleArt::radial(12, QColor::fromRgbF(1, 1, 1, 0.5f), QColor::fromRgbF(1, 1, 1, 0)), {12, 12}},
    };
}

// Starts from 0, so an image without pixels and a fully transparent one both give 0.
int maxAlpha(const QImage& image)
{
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, qAlpha(image.pixel(x, y)));
    return best;
}

TEST(ParticleArt, DrawingsHaveTheirSizesAndClearCorners)
{
    for (const Drawing& d : drawings()) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.image.size(), d.size);
        EXPECT_EQ(d.image.format(), QImage::Format_ARGB32_Premultiplied);
        // The last valid column and row: 47 for a 48 pixel picture.
        const int r = d.image.width() - 1;
        const int b = d.image.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
            EXPECT_EQ(qAlpha(d.image.pixel(corner)), 0);
        // A blank image would pass the corner checks as well, so something visible has to be
        // there.
        EXPECT_GT(maxAlpha(d.image), 20);
    }
}

TEST(ParticleArt, RadialGlowsFadeOutwardsFromTheirCentre)
{
    const QImage glow = ParticleArt::radial(64, QColor::fromRgbF(1.0f, 0.82f, 0.45f, 1.0f),
                                            QColor::fromRgbF(1.0f, 0.7f, 0.25f, 0.0f));
    // pixelColor() divides the alpha back out of the premultiplied pixel, so green and blue can be
    // compared with the inner colour's 0.82 and 0.45.
    const QColor centre = glow.pixelColor(32, 32);
    EXPECT_GT(centre.alpha(), 230);
    EXPECT_NEAR(centre.greenF(), 0.82, 0.03);
    EXPECT_NEAR(centre.blueF(), 0.45, 0.05);
    // The samples lie 0, 12 and 28 pixels below the middle. The radius is 32, so the last is still
    // inside the glow.
    EXPECT_GT(qAlpha(glow.pixel(32, 32)), qAlpha(glow.pixel(32, 44)));
    EXPECT_GT(qAlpha(glow.pixel(32, 44)), qAlpha(glow.pixel(32, 60)));
    const QImage dust = ParticleArt::radial(12, QColor::fromRgbF(1, 1, 1, 0.5f), QColor::fromRgbF(1, 1, 1, 0));
    // Half alpha is about 128. In so small a picture this pixel's centre is already 0.7 of the 6
    // pixel radius out, where a straight fade gives about 112, hence the wide tolerance.
    EXPECT_NEAR(qAlpha(dust.pixel(6, 6)), 128, 20);
}

TEST(ParticleArt, RainStreakIsNarrowFadingInAtItsTop)
{
    const QImage streak = ParticleArt::streak(QSizeF(6, 48));
    for (int y = 0; y < 48; ++y) {
        EXPECT_EQ(qAlpha(streak.pixel(0, y)), 0) << y;
        EXPECT_EQ(qAlpha(streak.pixel(5, y)), 0) << y;
    }
    EXPECT_LT(qAlpha(streak.pixel(2, 1)), 20);           // almost clear at the top
    EXPECT_GT(qAlpha(streak.pixel(2, 44)), qAlpha(streak.pixel(2, 24)));
    EXPECT_GT(qAlpha(streak.pixel(2, 44)), 150);         // brightest low down
}

TEST(ParticleArt, LineWidthsKeepTheirFloors)
{
    // A width follows the size until its floor takes over: 0.035 * 48 is 1.68, but 0.035 * 20
    // would be 0.7 and becomes 1.2. Likewise a 30 pixel leaf would get 0.54 and gets 0.8.
    EXPECT_DOUBLE_EQ(ParticleArt::crystalLineWidth(48), 0.035 * 48);
    EXPECT_DOUBLE_EQ(ParticleArt::crystalLineWidth(20), 1.2);
    EXPECT_DOUBLE_EQ(ParticleArt::petalLineWidth(40), 0.7);
    EXPECT_DOUBLE_EQ(ParticleArt::leafVeinWidth(56), 0.018 * 56);
    EXPECT_DOUBLE_EQ(ParticleArt::leafVeinWidth(30), 0.8);
}

TEST(ParticleArt, LeafIsAFilledShapeWithVeins)
{
    const QImage leaf = ParticleArt::leaf(56);
    // The middle of the blade is filled, its midrib darker than the blade.
    EXPECT_GT(qAlpha(leaf.pixel(20, 28)), 200);
    EXPECT_LT(leaf.pixelColor(28, 28).lightness(), leaf.pixelColor(18, 24).lightness());
    // Beside the tips nothing is drawn.
    EXPECT_EQ(qAlpha(leaf.pixel(4, 52)), 0);
}

TEST(ParticleArt, AnUndecodablePictureIsNoPicture)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("Particles"));
    QFile file(root.path() + QStringLiteral("/Particles/leaf.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    // The one readable file shows that the folder is really searched; without it, a wrong root
    // would also give the two null results below.
    QImage good(10, 20, QImage::Format_ARGB32);
    good.fill(Qt::red);
    ASSERT_TRUE(good.save(root.path() + QStringLiteral("/Particles/petal.png")));
    ResourceLocator::setRootForTesting(root.path());
    EXPECT_TRUE(ParticleArt::asset(QStringLiteral("leaf")).isNull());
    EXPECT_TRUE(ParticleArt::asset(QStringLiteral("mist")).isNull());
    // The file's own size comes back, not the 40 x 40 of the drawn petal.
    EXPECT_EQ(ParticleArt::asset(QStringLiteral("petal")).size(), QSize(10, 20));
    ResourceLocator::setRootForTesting(QString());
}

} // namespace
