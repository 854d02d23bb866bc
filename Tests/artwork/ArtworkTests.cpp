#include "core/SceneID.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace {

const QString kAssets = QStringLiteral(TARVO_TEST_ASSETS_DIR);

QImage load(const QString& relative)
{
    QImageReader reader(kAssets + QLatin1Char('/') + relative);
    QImage image = reader.read();
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

QSize sizeOf(const QString& relative)
{
    return QImageReader(kAssets + QLatin1Char('/') + relative).size();
}

bool opaque(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) >= 141; } // alpha >= 0.55

// The first visible pixel of the image's outer one-pixel ring, as "x,y", or
// an empty text when the ring is clear.
QString ringHit(const QImage& cell)
{
    const int r = cell.width() - 1, b = cell.height() - 1;
    for (int x = 0; x <= r; ++x)
        for (const int y : {0, b})
            if (qAlpha(cell.pixel(x, y)))
                return QStringLiteral("%1,%2").arg(x).arg(y);
    for (int y = 0; y <= b; ++y)
        for (const int x : {0, r})
            if (qAlpha(cell.pixel(x, y)))
                return QStringLiteral("%1,%2").arg(x).arg(y);
    return {};
}

bool isEmpty(const QImage& cell)
{
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (qAlpha(cell.pixel(x, y)))
                return false;
    return true;
}

} // namespace

TEST(Artwork, EverySceneHasAPictureAndAThumbnail)
{
    qint64 thumbnailBytes = 0;
    for (const SceneID& scene : SceneID::allCases()) {
        const QString id = scene.imageName();
        SCOPED_TRACE(id.toStdString());
        const QSize picture = sizeOf(QStringLiteral("Scenes/%1.jpg").arg(id));
        EXPECT_GE(picture.width(), 2560);
        EXPECT_GE(picture.height(), 1600);
        const QImage thumb = load(QStringLiteral("Scenes/thumbs/%1.jpg").arg(id));
        ASSERT_FALSE(thumb.isNull());
        EXPECT_EQ(thumb.size(), QSize(368, 230));
        // Same shape as the picture, so both fill a view the same way.
        EXPECT_NEAR(double(thumb.width()) / thumb.height(), double(picture.width()) / picture.height(), 0.01);
        thumbnailBytes += qint64(thumb.bytesPerLine()) * thumb.height();
    }
    // All thumbnails decoded fit the scene library's 12 MiB thumbnail cache.
    EXPECT_LE(thumbnailBytes, 12 * 1024 * 1024);
}

TEST(Artwork, ParticleImagesHaveTheirSizesAndClearCorners)
{
    const struct {
        const char* name;
        QSize size;
    } particles[] = {
        {"snow-soft", {48, 48}}, {"snow-crystal", {48, 48}}, {"rain", {6, 48}},    {"leaf", {56, 56}},  {"petal", {40, 40}},
        {"firefly", {64, 64}},   {"mist", {420, 200}},      {"cloud", {520, 240}}, {"dust", {12, 12}},
    };
    for (const auto& p : particles) {
        SCOPED_TRACE(p.name);
        const QImage image = load(QStringLiteral("Particles/%1.png").arg(QLatin1String(p.name)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), p.size);
        const int r = image.width() - 1, b = image.height() - 1;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)) + qAlpha(image.pixel(r, 0)) + qAlpha(image.pixel(0, b)) + qAlpha(image.pixel(r, b)), 0);
        EXPECT_FALSE(isEmpty(image));
    }
    // The rain streak is faint at its top and strongest at its lower end.
    const QImage rain = load(QStringLiteral("Particles/rain.png"));
    ASSERT_FALSE(rain.isNull());
    EXPECT_LT(qAlpha(rain.pixel(3, 2)), qAlpha(rain.pixel(3, 45)));
}

TEST(Artwork, SleighSheetKeepsItsLayoutAndClickableSleigh)
{
    const QImage sheet = load(QStringLiteral("Santa/flight.png"));
    ASSERT_FALSE(sheet.isNull());
    ASSERT_EQ(sheet.size(), QSize(3220, 1160));
    QImage previous;
    int changes = 0;
    for (int i = 0; i < 70; ++i) {
        SCOPED_TRACE(i);
        const QImage cell = sheet.copy((i % 7) * 460, (i / 7) * 116, 460, 116);
        if (i >= 67) {
            EXPECT_TRUE(isEmpty(cell)) << "cells after the last frame stay empty";
            continue;
        }
        EXPECT_EQ(ringHit(cell).toStdString(), "") << "nothing may be cut off at the cell's edge";
        // The sleigh answers clicks: solid pixels in the leftmost 135 columns...
        int sleigh = 0;
        for (int y = 0; y < 116; ++y)
            for (int x = 0; x < 135; ++x)
                sleigh += opaque(cell, x, y);
        EXPECT_GT(sleigh, 3000);
        // ...with clear space around it, and the team pulling from the right.
        EXPECT_FALSE(opaque(cell, 2, 2));
        EXPECT_FALSE(opaque(cell, 132, 4));
        int team = 0;
        for (int y = 0; y < 116; ++y)
            for (int x = 160; x < 460; ++x)
                team += opaque(cell, x, y);
        EXPECT_GT(team, 3000);
        if (!previous.isNull() && previous != cell)
            ++changes;
        previous = cell;
    }
    EXPECT_GE(changes, 60) << "the frames animate";
}

TEST(Artwork, YetiSheetHoldsEightyFrames)
{
    const QImage sheet = load(QStringLiteral("Yeti/walk.png"));
    ASSERT_FALSE(sheet.isNull());
    ASSERT_EQ(sheet.size(), QSize(1600, 1024));
    for (int i = 0; i < 80; ++i) {
        SCOPED_TRACE(i);
        const QImage cell = sheet.copy(160 * (i % 10), 128 * (i / 10), 160, 128);
        EXPECT_EQ(ringHit(cell).toStdString(), "");
        int solid = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 160; ++x)
                solid += opaque(cell, x, y);
        EXPECT_GT(solid, 3000);
    }
    // The cycle repeats: frame 40 is frame 0 again, frame 20 is not.
    EXPECT_EQ(sheet.copy(0, 0, 160, 128), sheet.copy(0, 512, 160, 128));
    EXPECT_NE(sheet.copy(0, 0, 160, 128), sheet.copy(0, 256, 160, 128));
}

TEST(Artwork, IconsForTheLocatorAndTheTheme)
{
    EXPECT_EQ(sizeOf(QStringLiteral("AppIcon.png")), QSize(512, 512));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const QImage icon = load(QStringLiteral("icons/hicolor/%1x%1/apps/tarvo.png").arg(size));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_GT(qAlpha(icon.pixel(size / 2, size / 2)), 200);
    }
}

int luminance(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// The reflection's strips are shifted sideways by the ripple; none may leave
// the land painted before showing at the water's left or right edge. A row
// counts as a dash when its outermost columns stand apart from a calm inside
// (two inner columns that agree).
TEST(Artwork, ReflectionsReachBothEdgesOfTheWater)
{
    const struct {
        const char* scene;
        int water;
    } scenes[] = {{"misty-lake", 960}, {"quiet-bay", 960}, {"alpine-lake", 1000}};
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.scene);
        const QImage picture = load(QStringLiteral("Scenes/%1.jpg").arg(QLatin1String(s.scene)));
        ASSERT_FALSE(picture.isNull());
        const int last = picture.width() - 1;
        int dashes = 0;
        for (int y = s.water + 4; y < s.water + 300; ++y) {
            for (const int dir : {1, -1}) {
                const int edge = dir > 0 ? 0 : last;
                const int inner = luminance(picture.pixel(edge + dir * 4, y));
                if (std::abs(inner - luminance(picture.pixel(edge + dir * 7, y))) > 8)
                    continue;
                const int outer = std::min(luminance(picture.pixel(edge, y)), luminance(picture.pixel(edge + dir, y)));
                dashes += inner - outer > 40;
            }
        }
        EXPECT_LE(dashes, 10);
    }
}

// The aurora is one soft curtain: across the sky, the brightness of each
// column (averaged down the sky) changes smoothly from one column to the next,
// without the stripes of overlapping strips or the seams of a kinked fold.
TEST(Artwork, AuroraCurtainHasNoSeams)
{
    const QImage picture = load(QStringLiteral("Scenes/aurora-lake.jpg"));
    ASSERT_FALSE(picture.isNull());
    std::vector<double> profile(size_t(picture.width()), 0.0);
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 100; y < 700; ++y)
            profile[size_t(x)] += qGreen(picture.pixel(x, y));
        profile[size_t(x)] /= 600.0;
    }
    double bend = 0;
    double steepest = 0;
    for (size_t x = 1; x + 1 < profile.size(); ++x) {
        bend += std::abs(profile[x + 1] - 2 * profile[x] + profile[x - 1]);
        steepest = std::max(steepest, std::abs(profile[x + 1] - profile[x]));
    }
    bend /= double(profile.size() - 2);
    EXPECT_LT(bend, 0.6);
    EXPECT_LT(steepest, 4.0);
}

// A crystal flake is shown at 9 to 15 pixels: shrunk as the overlay shrinks
// it, the six arms still stand out from the gaps between them (a "#" or a
// blob would not).
TEST(Artwork, SnowCrystalKeepsSixArmsWhenSmall)
{
    const QImage crystal = load(QStringLiteral("Particles/snow-crystal.png"));
    ASSERT_FALSE(crystal.isNull());
    for (const int size : {9, 12, 15}) {
        SCOPED_TRACE(size);
        QImage small(size, size, QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::transparent);
        {
            QPainter p(&small);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(0, 0, size, size), crystal);
        }
        // Alpha along a ray from a third of the radius out to its end.
        auto ray = [&](double degrees) {
            const double a = degrees * std::numbers::pi / 180.0;
            double sum = 0;
            for (double r = size * 0.17; r <= size * 0.4; r += 0.25) {
                const QPointF at = QPointF(size / 2.0, size / 2.0) + QPointF(std::cos(a), std::sin(a)) * r;
                sum += qAlpha(small.pixel(std::clamp(int(at.x()), 0, size - 1), std::clamp(int(at.y()), 0, size - 1)));
            }
            return sum;
        };
        double weakestArm = 1e9, brightestGap = 0;
        for (int k = 0; k < 6; ++k) {
            weakestArm = std::min(weakestArm, ray(30 + 60 * k));
            brightestGap = std::max(brightestGap, ray(60 * k));
        }
        EXPECT_GT(weakestArm, 3.5 * brightestGap) << weakestArm << " against " << brightestGap;
    }
}

// A firefly is drawn at 4 to 10 pixels; its light has to fill most of that
// box to read as more than a speck: still at half strength or more at three
// fifths of the radius, in every direction.
TEST(Artwork, FireflyLightFillsMostOfItsPicture)
{
    const QImage glow = load(QStringLiteral("Particles/firefly.png"));
    ASSERT_FALSE(glow.isNull());
    const double c = glow.width() / 2.0;
    for (const QPoint dir : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        const QPointF at = QPointF(c, c) + QPointF(dir) * (0.6 * c);
        EXPECT_GE(qAlpha(glow.pixel(int(at.x()), int(at.y()))), 128) << dir.x() << "," << dir.y();
    }
}

#ifdef TARVO_IMAGES_RECIPE
TEST(Artwork, PaintingAgainGivesTheSameBytes)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess recipe;
    recipe.start(QStringLiteral(TARVO_IMAGES_RECIPE),
                 {out.path(), QStringLiteral("--only"), QStringLiteral("aurora-lake,koi-garden,santa,yeti,particles,icon")});
    ASSERT_TRUE(recipe.waitForFinished(120000));
    ASSERT_EQ(recipe.exitCode(), 0) << recipe.readAllStandardError().toStdString();
    const QStringList files{QStringLiteral("Scenes/aurora-lake.jpg"), QStringLiteral("Scenes/thumbs/aurora-lake.jpg"),
                            QStringLiteral("Scenes/koi-garden.jpg"),  QStringLiteral("Santa/flight.png"),
                            QStringLiteral("Yeti/walk.png"),          QStringLiteral("Particles/leaf.png"),
                            QStringLiteral("Particles/mist.png"),     QStringLiteral("AppIcon.png"),
                            QStringLiteral("icons/hicolor/16x16/apps/tarvo.png")};
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile built(kAssets + QLatin1Char('/') + file), again(out.path() + QLatin1Char('/') + file);
        ASSERT_TRUE(built.open(QIODevice::ReadOnly));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(QCryptographicHash::hash(built.readAll(), QCryptographicHash::Sha256),
                  QCryptographicHash::hash(again.readAll(), QCryptographicHash::Sha256));
    }
}
#endif
