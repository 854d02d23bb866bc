// Cutting the sprite sheets: frames in reading order, and no frames at all
// from a sheet that is not exactly the expected size.
#include "VisitorTestSupport.h"

#include "Tarvo/Visitors/SantaController.h"
#include "Tarvo/Visitors/VisitorSheet.h"
#include "Tarvo/Visitors/YetiController.h"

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
    }
    // Not a picture at all.
    QFile junk(assets.path() + QStringLiteral("/Yeti/walk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a png");
    junk.close();
    EXPECT_TRUE(YetiController::loadFrames().isEmpty());
}
