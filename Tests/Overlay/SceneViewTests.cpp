// Scene pictures: the bounded caches, the library's loading and retrying,
// the scene view's fades, its fallback gradient and its pictures decoded off
// the GUI thread.
#include "Tarvo/Overlay/BoundedImageCache.h"
#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/Overlay/SceneRenderView.h"

#include "Tarvo/Utilities/ResourceLocator.h"
#include "platform/layers/LayerPainter.h"
#include "platform/layers/Transition.h"
#include "support/Patience.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Checks how scene pictures are decoded, kept and shown, using solid-colour JPEGs written to a
// temporary folder that ResourceLocator is pointed at. In the view tests, apply or a change of
// size asks for a picture, a pool thread decodes it, and the result reaches the view through the
// GUI thread's event loop. A test therefore has to run that loop, with settle or processEvents,
// before it looks at the outcome. To fix the order in which decodes end, holdDecodes makes them
// wait on a semaphore that the test releases.
QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(BoundedImageCache, EvictsTheLeastRecentlyUsedByCountAndCost)
{
    BoundedImageCache cache(2, 1000);
    const QImage a = solid(4, 4, Qt::red);
    cache.setObject(QStringLiteral("a"), a, 100);
    cache.setObject(QStringLiteral("b"), a, 100);
    ASSERT_TRUE(cache.object(QStringLiteral("a")));   // a is now the most recent
    // The third entry breaks the limit of two. Without the lookup of a just before, a would be the
    // oldest and go; now it is b.
    cache.setObject(QStringLiteral("c"), a, 100);
    EXPECT_TRUE(cache.contains(QStringLiteral("a")));
    EXPECT_FALSE(cache.contains(QStringLiteral("b")));
    EXPECT_EQ(cache.count(), 2);

    cache.setObject(QStringLiteral("d"), a, 950);   // pushes both others out
    // With a and c at 100 each, dropping one still leaves 100 + 950 = 1050, over the limit of
    // 1000, so both have to go.
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.totalCost(), 950);
    cache.setObject(QStringLiteral("e"), a, 1001);  // too costly to keep at all
    EXPECT_FALSE(cache.contains(QStringLiteral("e")));
    EXPECT_TRUE(cache.contains(QStringLiteral("d")));
    cache.setObject(QStringLiteral("d"), a, 10);    // replacing re-counts the cost
    // 10, not 950 + 10 = 960: the old cost is taken off when a key is set again.
    EXPECT_EQ(cache.totalCost(), 10);
}

// Waits until the view's decode has come back.
void settle(const SceneRenderView& view)
{
    // Waiting this way runs the event loop, which the delivery to the view needs; a blocking sleep
    // would hold it back. A timeout fails the test but leaves only this helper, so the caller's
    // next lines still run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, generousWaitMs));
}

class SceneFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("Scenes/thumbs"));
        ResourceLocator::setRootForTesting(root.path());
    }
    void TearDown() override
    {
        // The order matters. The gate goes first so that later decodes don't stop at it, then
        // plenty of permits wake those still held, even after a test that failed halfway. Only
        // then can waitForDone return, and after it no decode uses the semaphore or the folder.
        SceneLibrary::setDecodeGateForTesting({});
        held.release(1000);
        QThreadPool::globalInstance()->waitForDone();
        ResourceLocator::setRootForTesting(QString());
    }

    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }
    void writePicture(SceneID scene, QColor colour, QSize size = QSize(320, 200))
    {
        // The raw value of a scene is its file name, such as winter-cabin. JPEG is lossy even at
        // quality 95, so the tests compare colours with a tolerance.
        ASSERT_TRUE(solid(size.width(), size.height(), colour)
                        .save(path(QStringLiteral("Scenes/%1.jpg").arg(scene.rawValue())), "JPEG", 95));
    }
    void writeGarbage(const QString& relative)
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }

    // Decodes started after this (of files whose name has `only`) wait
    // until `held` is released.
    void holdDecodes(const QString& only = QString())
    {
        // The decode calls the gate with its file's name, and acquire blocks that thread until a
        // permit comes. Each release(1) lets one waiting decode go on.
        SceneLibrary::setDecodeGateForTesting([this, only](const QString& file) {
            if (file.contains(only))
                held.acquire();
        });
    }

    QTemporaryDir root;
    QSemaphore held;
    SceneLibrary scenes;
};

TEST_F(SceneFiles, LibraryLoadsCachesAndRetriesFailures)
{
    SceneLibrary& library = scenes;
    EXPECT_FALSE(library.image(SceneID::winterCabin));
    writePicture(SceneID::winterCabin, Qt::red);
    const std::optional<QImage> picture = library.image(SceneID::winterCabin);   // not remembered as missing
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(320, 200));
    // The cost is the size in memory, not on disk: at 32 bits a pixel it is 1280 x 200 = 256000
    // bytes.
    EXPECT_EQ(library.imageCache().totalCost(), qint64(picture->bytesPerLine()) * 200);

    writeGarbage(QStringLiteral("Scenes/aurora-lake.jpg"));
    EXPECT_FALSE(library.image(SceneID::auroraLake));

    writePicture(SceneID::winterVillage, Qt::green);
    writePicture(SceneID::lanternForest, Qt::blue);
    ASSERT_TRUE(library.image(SceneID::winterVillage));
    ASSERT_TRUE(library.image(SceneID::lanternForest));
    EXPECT_EQ(library.imageCache().count(), 2);   // the third picture pushed the first out
    EXPECT_FALSE(library.imageCache().contains(QStringLiteral("winter-cabin")));
    EXPECT_TRUE(library.image(SceneID::winterCabin));   // decoded again
}

TEST_F(SceneFiles, ThumbnailsDecodeAsTheyAreOrScaledWhenOversized)
{
    ASSERT_TRUE(solid(368, 230, Qt::yellow).save(path(QStringLiteral("Scenes/thumbs/koi-garden.jpg")), "JPEG"));
    ASSERT_TRUE(solid(3000, 1500, Qt::yellow).save(path(QStringLiteral("Scenes/thumbs/quiet-bay.jpg")), "JPEG"));
    SceneLibrary& library = scenes;
    EXPECT_EQ(library.thumbnail(SceneID::koiGarden)->size(), QSize(368, 230));
    // Brought down to 640 wide with its 2:1 shape kept: 1500 x 640 / 3000 = 320. The 368 x 230 one
    // is smaller than that and keeps its size.
    EXPECT_EQ(library.thumbnail(SceneID::quietBay)->size(), QSize(640, 320));
    EXPECT_FALSE(library.thumbnail(SceneID::mapleLake));
    EXPECT_EQ(library.thumbnailCache().count(), 2);
}

// Paints the layer tree into an image and reads one pixel, so a test sees what the layers give
// together and not one layer's contents. The frame starts transparent, so a pixel that nothing
// covers comes back with alpha 0.
QColor pixelAt(const Layer& layer, QSize size, QPoint at)
{
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    LayerPainter::paint(painter, const_cast<Layer&>(layer), QSizeF(size), 0.0);
    painter.end();
    return frame.pixelColor(at);
}

TEST_F(SceneFiles, MissingPictureShowsTheGradientAndIsTriedAgain)
{
    SceneRenderView view(QSizeF(200, 100), scenes);
    view.apply(SceneID::stormCabin, BackgroundMode::scene, true);
    // A failed load ends the loading state too, so settle returns here as well.
    settle(view);
    EXPECT_FALSE(view.isHidden());
    EXPECT_FALSE(view.loadedScene());
    EXPECT_TRUE(view.backgroundLayer()->contents().isNull());
    EXPECT_EQ(view.gradientLayer()->startPoint(), QPointF(0.5, 1));
    EXPECT_EQ(view.gradientLayer()->endPoint(), QPointF(0.5, 0));

    // Top, middle and bottom of the painted gradient.
    const QColor top = pixelAt(*view.layer(), QSize(200, 100), QPoint(100, 0));
    const QColor middle = pixelAt(*view.layer(), QSize(200, 100), QPoint(100, 50));
    const QColor bottom = pixelAt(*view.layer(), QSize(200, 100), QPoint(100, 99));
    // 0.015 is just under 4 of 255 colour steps. It leaves room for rounding and for rows 0 and 99
    // lying half a pixel inside the gradient's ends.
    EXPECT_NEAR(top.redF(), 0.04, 0.015);
    EXPECT_NEAR(top.blueF(), 0.13, 0.015);
    EXPECT_NEAR(middle.greenF(), 0.16, 0.015);
    EXPECT_NEAR(middle.blueF(), 0.28, 0.015);
    EXPECT_NEAR(bottom.redF(), 0.24, 0.015);
    EXPECT_NEAR(bottom.blueF(), 0.46, 0.015);
    EXPECT_EQ(top.alpha(), 255);

    writePicture(SceneID::stormCabin, QColor(200, 40, 40));
    // The same call as before, yet not ignored: with no scene loaded, the view asks for the file
    // again.
    view.apply(SceneID::stormCabin, BackgroundMode::scene, true);
    settle(view);
    EXPECT_EQ(view.loadedScene(), SceneID::stormCabin);
    EXPECT_EQ(view.backgroundLayer()->animation(QStringLiteral("scene-fade")), nullptr);   // the first shows at once
    const QColor shown = pixelAt(*view.layer(), QSize(200, 100), QPoint(100, 50));
    EXPECT_NEAR(shown.red(), 200, 4);
    EXPECT_NEAR(shown.green(), 40, 4);
}

TEST_F(SceneFiles, OnlyReplacingOnePictureByAnotherFades)
{
    writePicture(SceneID::winterCabin, Qt::red);
    writePicture(SceneID::koiGarden, Qt::green);
    SceneRenderView view(QSizeF(160, 100), scenes);
    view.apply(SceneID::winterCabin, BackgroundMode::scene, true);
    settle(view);
    EXPECT_EQ(view.backgroundLayer()->contents().size(), QSize(160, 100));   // fitted to the view

    view.apply(SceneID::koiGarden, BackgroundMode::scene, true);
    settle(view);
    const auto* fade = dynamic_cast<const Transition*>(view.backgroundLayer()->animation(QStringLiteral("scene-fade")));
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->duration(), 1.1);
    EXPECT_EQ(fade->timingFunction(), TimingFunction::easeInEaseOut());
    EXPECT_GT(fade->fromContents().pixelColor(0, 0).red(), 240);
    EXPECT_LT(fade->fromContents().pixelColor(0, 0).green(), 15);
    view.backgroundLayer()->removeAllAnimations();

    view.apply(SceneID::koiGarden, BackgroundMode::scene, true);   // the same scene: nothing at all
    EXPECT_FALSE(view.backgroundLayer()->hasAnimations());

    // Leaving scene mode takes effect within the call, so no settle is needed. The picture is
    // dropped too, which is why the next one has nothing to fade from.
    view.apply(SceneID::koiGarden, BackgroundMode::desktop, true);
    EXPECT_TRUE(view.isHidden());
    EXPECT_FALSE(view.loadedScene());
    EXPECT_TRUE(view.backgroundLayer()->contents().isNull());
    view.apply(SceneID::winterCabin, BackgroundMode::scene, true);
    settle(view);
    EXPECT_FALSE(view.isHidden());
    EXPECT_FALSE(view.backgroundLayer()->hasAnimations());   // back from desktop mode: at once

    view.apply(SceneID::winterCabin, BackgroundMode::scene, false);
    EXPECT_TRUE(view.isHidden());
    EXPECT_FALSE(view.loadedScene());
    view.apply(SceneID::koiGarden, BackgroundMode::scene, true);
    settle(view);
    EXPECT_FALSE(view.backgroundLayer()->hasAnimations());
    EXPECT_EQ(view.loadedScene(), SceneID::koiGarden);
}

// Reads the middle of the contents themselves, leaving out a running fade. Without contents it
// gives an invalid colour, whose channels are 0, so a check for more than 240 fails.
QColor shownColour(const SceneRenderView& view)
{
    const QImage contents = view.backgroundLayer()->contents();
    return contents.isNull() ? QColor() : contents.pixelColor(contents.width() / 2, contents.height() / 2);
}

TEST_F(SceneFiles, ThePictureShownStaysUntilTheWantedOneArrivesAndSupersededOnesAreDropped)
{
    writePicture(SceneID::winterCabin, Qt::red);
    writePicture(SceneID::koiGarden, Qt::green);
    writePicture(SceneID::quietBay, Qt::blue);
    SceneRenderView view(QSizeF(160, 100), scenes);
    view.apply(SceneID::winterCabin, BackgroundMode::scene, true);
    settle(view);
    // An equal key later means the very same image data, which a colour check couldn't tell.
    const qint64 red = view.backgroundLayer()->contents().cacheKey();

    holdDecodes(QStringLiteral("koi-garden"));
    view.apply(SceneID::koiGarden, BackgroundMode::scene, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isLoading());
    EXPECT_EQ(view.backgroundLayer()->contents().cacheKey(), red);   // no black, no gradient meanwhile
    EXPECT_EQ(view.loadedScene(), SceneID::winterCabin);

    // The bay is wanted instead and arrives first; the garden, finishing
    // after it, must not replace it.
    view.apply(SceneID::quietBay, BackgroundMode::scene, true);
    // isLoading follows the picture wanted now: it turns false once the bay is in, though the
    // garden's decode is still held.
    settle(view);
    EXPECT_EQ(view.loadedScene(), SceneID::quietBay);
    EXPECT_GT(shownColour(view).blue(), 240);
    EXPECT_NE(view.backgroundLayer()->animation(QStringLiteral("scene-fade")), nullptr);
    view.backgroundLayer()->removeAllAnimations();
    held.release(1);
    // Both steps are needed to show that nothing happens: waitForDone lets the late decode finish,
    // and processEvents then delivers its result. Without them the checks would pass before the
    // garden had a chance to interfere.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.loadedScene(), SceneID::quietBay);
    EXPECT_GT(shownColour(view).blue(), 240);
    EXPECT_FALSE(view.backgroundLayer()->hasAnimations());

    // Going back to the scene on screen while another decodes keeps it, without a fade.
    holdDecodes();
    view.apply(SceneID::winterCabin, BackgroundMode::scene, true);
    view.apply(SceneID::quietBay, BackgroundMode::scene, true);
    // The bay is still on screen, so wanting it again needs no decode, and the cabin's request no
    // longer counts.
    EXPECT_FALSE(view.isLoading());
    held.release(1);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.loadedScene(), SceneID::quietBay);
    EXPECT_GT(shownColour(view).blue(), 240);
    EXPECT_FALSE(view.backgroundLayer()->hasAnimations());

    // Desktop mode while a decode runs: nothing arrives afterwards.
    view.apply(SceneID::koiGarden, BackgroundMode::scene, true);
    // The event loop doesn't run between the two calls, so the garden's result can only arrive
    // after the switch.
    view.apply(SceneID::koiGarden, BackgroundMode::desktop, true);
    held.release(1);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.loadedScene());
    EXPECT_TRUE(view.backgroundLayer()->contents().isNull());
}

TEST_F(SceneFiles, AResizeFitsThePictureAgainWithoutAFade)
{
    writePicture(SceneID::winterCabin, Qt::red, QSize(640, 400));
    SceneRenderView view(QSizeF(160, 100), scenes);
    view.apply(SceneID::winterCabin, BackgroundMode::scene, true);
    settle(view);
    ASSERT_EQ(view.backgroundLayer()->contents().size(), QSize(160, 100));

    holdDecodes();
    view.layout(QSizeF(300, 100));
    EXPECT_TRUE(view.isLoading());
    EXPECT_EQ(view.backgroundLayer()->contents().size(), QSize(160, 100));   // stretched meanwhile
    view.apply(SceneID::winterCabin, BackgroundMode::scene, true);   // the same scene keeps the refit
    EXPECT_TRUE(view.isLoading());
    held.release(1);
    settle(view);
    // The larger of 300 / 640 and 100 / 400 sets the scale, about 0.469: the picture becomes 300 x
    // 187.5 and its height is cut to 100.
    EXPECT_EQ(view.backgroundLayer()->contents().size(), QSize(300, 100));
    EXPECT_EQ(view.loadedScene(), SceneID::winterCabin);
    EXPECT_FALSE(view.backgroundLayer()->hasAnimations());

    // The one permit is used up, so with the gate still set the refit for the new pixel ratio
    // would wait until settle timed out.
    SceneLibrary::setDecodeGateForTesting({});
    view.setDevicePixelRatio(2.0);
    settle(view);
    EXPECT_EQ(view.backgroundLayer()->contents().size(), QSize(600, 200));
}

// While a decode runs the old picture stays, but once it has failed the old one must go, or the
// view would show a scene other than the chosen one.
TEST_F(SceneFiles, AnUnreadablePictureReplacesTheShownOneByTheGradient)
{
    writePicture(SceneID::winterCabin, Qt::red);
    writeGarbage(QStringLiteral("Scenes/aurora-lake.jpg"));
    SceneRenderView view(QSizeF(160, 100), scenes);
    view.apply(SceneID::winterCabin, BackgroundMode::scene, true);
    settle(view);
    view.apply(SceneID::auroraLake, BackgroundMode::scene, true);
    settle(view);
    EXPECT_FALSE(view.loadedScene());
    EXPECT_TRUE(view.backgroundLayer()->contents().isNull());
    EXPECT_FALSE(view.backgroundLayer()->hasAnimations());
}

// The view is destroyed in the inner block while its decode waits at the gate, and the decode is
// let go only afterwards. The library and the semaphore belong to the fixture and live on.
TEST_F(SceneFiles, AViewGoneWhileItsPictureDecodesIsLeftAlone)
{
    writePicture(SceneID::winterCabin, Qt::red, QSize(1280, 800));
    holdDecodes();
    {
        SceneRenderView view(QSizeF(160, 100), scenes);
        view.apply(SceneID::winterCabin, BackgroundMode::scene, true);
        EXPECT_TRUE(view.isLoading());
    }
    held.release(1);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();   // a delivery to the gone view would crash here
}

TEST(SceneLibrary, FittingCoversAndCropsTheOverhangingAxis)
{
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::black);
    for (int y = 0; y < 100; ++y)
        wide.setPixelColor(200, y, Qt::white);   // a line in the middle
    // Covering takes the larger of 100 / 400 and 100 / 100 as the scale, so 1, and cuts 300
    // columns, 150 on each side. The white column 200 lands at 200 - 150 = 50.
    const QImage fitted = SceneLibrary::fitted(wide, QSize(100, 100));
    EXPECT_EQ(fitted.size(), QSize(100, 100));
    EXPECT_GT(fitted.pixelColor(50, 50).red(), 100);   // the middle stays in the middle
    EXPECT_LT(fitted.pixelColor(5, 50).red(), 20);
}

} // namespace
