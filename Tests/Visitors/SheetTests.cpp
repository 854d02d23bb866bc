// Cutting the sprite sheets: frames in reading order, and no frames at all
// from a sheet that is not exactly the expected size.
#include "VisitorTestSupport.h"

#include "Tarvo/Visitors/SantaController.h"
#include "Tarvo/Visitors/VisitorSheet.h"
#include "Tarvo/Visitors/YetiController.h"

#include <tuple>

using Sheets = VisitorTest;

TEST_F(Sheets, SleighFramesAreTheFirst67CellsRowByRow)
{
    writeSleigh();
    const QList<QImage> frames = SantaController::loadFrames();
    ASSERT_EQ(frames.size(), 67);
    for (int i = 0; i < 67; ++i) {
        ASSERT_EQ(frames[i].size(), QSize(460, 116));
        EXPECT_EQ(qRed(frames[i].pixel(5, 5)), i);
    }
}

TEST_F(Sheets, YetiFramesAreAll80CellsRowByRow)
{
    writeYeti();
    const QList<QImage> frames = YetiController::loadFrames();
    ASSERT_EQ(frames.size(), 80);
    for (int i = 0; i < 80; ++i) {
        ASSERT_EQ(frames[i].size(), QSize(160, 128));
        EXPECT_EQ(qRed(frames[i].pixel(5, 5)), i);
    }
}

TEST_F(Sheets, FramesAreKeptAtThePixelsTheScreenDrawsThemWith)
{
    // The sleigh's art has two pixels a point, the yeti's 160/135; a screen
    // with fewer keeps fewer, one with more never gets more than the sheet.
    writeSleigh();
    writeYeti();
    const struct
    {
        std::optional<double> ratio;
        QSize sleigh;
        QSize yeti;
    } cases[] = {
        {std::nullopt, {460, 116}, {160, 128}},
        {1.0, {230, 58}, {135, 108}},
        {1.5, {345, 87}, {160, 128}},
        {1.25, {288, 73}, {160, 128}},
        {2.0, {460, 116}, {160, 128}},
        {3.0, {460, 116}, {160, 128}},
    };
    for (const auto& c : cases) {
        const QString what = c.ratio ? QString::number(*c.ratio) : QStringLiteral("sheet");
        for (const auto& [frames, size, count] : {std::tuple(SantaController::loadFrames(c.ratio), c.sleigh, 67),
                                                  std::tuple(YetiController::loadFrames(c.ratio), c.yeti, 80)}) {
            ASSERT_EQ(frames.size(), count) << qPrintable(what);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(frames[i].size(), size) << qPrintable(what) << " frame " << i;
                // Still in reading order once scaled.
                EXPECT_EQ(qRed(frames[i].pixel(5, 5)), i) << qPrintable(what) << " frame " << i;
            }
        }
    }
    // On the pool the same.
    QFuture<QList<QImage>> later = SantaController::loadFramesLater(1.0);
    const QList<QImage> frames = VisitorSheet::take(later);
    ASSERT_EQ(frames.size(), 67);
    EXPECT_EQ(frames.last().size(), QSize(230, 58));
}

TEST_F(Sheets, OnlyTheExactSizeGivesFrames)
{
    const QSize off[] = {QSize(3219, 1160), QSize(3221, 1160), QSize(3220, 1161), QSize(1600, 1024)};
    for (const QSize size : off) {
        writeSleigh(size);
        EXPECT_TRUE(SantaController::loadFrames().isEmpty()) << size.width() << "x" << size.height();
    }
    const QSize yetiOff[] = {QSize(1601, 1024), QSize(1600, 1025), QSize(1599, 1023)};
    for (const QSize size : yetiOff) {
        writeYeti(size);
        EXPECT_TRUE(YetiController::loadFrames().isEmpty()) << size.width() << "x" << size.height();
        EXPECT_TRUE(YetiController::loadFrames(1.0).isEmpty()) << size.width() << "x" << size.height();
    }
    // Not a picture at all.
    QFile junk(assets.path() + QStringLiteral("/Yeti/walk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a png");
    junk.close();
    EXPECT_TRUE(YetiController::loadFrames().isEmpty());
}
