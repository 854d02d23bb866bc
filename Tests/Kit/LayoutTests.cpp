// The layout helpers, the shade views and the scene picture, checked on
// their geometry and their pixels.
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SceneImageView.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The widget drawn over an opaque white backdrop.
QImage renderOverWhite(QWidget& widget)
{
    // Only DrawChildren is passed, which leaves out the widget's own window background. Whatever
    // the widget does not paint stays white, and the test for a missing picture rests on that.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The widget's rectangle in the ancestor's coordinates. mapTo needs a real ancestor, so the widget
// must already be placed inside it.
QRect geometryIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace

TEST(MakeCard, InsetsAVerticalStackAndStretchesItsRows)
{
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    // Without margins of its own, the stack adds nothing to the card's inset, and the labels' x is
    // measured from the stack's edge.
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* first = makeLabel(QStringLiteral("Short"), 12, Palette::text());
    QLabel* second = makeLabel(QStringLiteral("A longer second line"), 12, Palette::text());
    // Alignments like these would hold each label to its own preferred width, one at the left and
    // one at the right. The checks below expect both to fill the stack, so makeCard has to
    // override them.
    column->addWidget(first, 0, Qt::AlignLeft);
    column->addWidget(second, 0, Qt::AlignRight);

    std::unique_ptr<QWidget> card(makeCard(stack, 16));
    card->resize(320, 120);
    card->show();
    // The outer layout goes first, since it gives the stack its size; the column then shares that
    // size among the labels. The other way round, the labels would be laid out for an old width.
    card->layout()->activate();
    column->activate();

    EXPECT_EQ(geometryIn(stack, card.get()), QRect(16, 16, 320 - 32, 120 - 32));
    for (QLabel* label : {first, second}) {
        EXPECT_EQ(label->width(), stack->width()) << label->text().toStdString();
        EXPECT_EQ(label->x(), 0);
    }
}

TEST(MakeCard, LeavesAHorizontalStackItsOwnAlignment)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* label = makeLabel(QStringLiteral("Left"), 12, Palette::text());
    label->setFixedWidth(60);
    line->addWidget(label, 0, Qt::AlignLeft);
    line->addStretch(1);

    // The same inset as above, but here the row's alignment has to survive: the label keeps its 60
    // pixels at the left, and the stretch takes the rest of the 268 inside.
    std::unique_ptr<QWidget> card(makeCard(row, 16));
    card->resize(300, 60);
    card->show();
    card->layout()->activate();
    line->activate();
    EXPECT_EQ(label->width(), 60);
    EXPECT_EQ(geometryIn(label, card.get()).left(), 16);
}

TEST(MakeToggleRow, ReportsTheSwitchAndKeepsTheTextsPlain)
{
    std::vector<bool> reports;
    // The title holds tags and the detail an ampersand. A label left to detect its format would
    // take the title for rich text and show it bold instead of as written.
    std::unique_ptr<QWidget> row(
        makeToggleRow(QStringLiteral("Snow <b>on</b> windows"), QStringLiteral("Detail & more"), true,
                      [&](bool on) { reports.push_back(on); }));
    // Children are found in the order they were added, so the title comes first and the detail
    // second.
    const QList<QLabel*> labels = row->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    for (QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels[0]->font().pixelSize(), 12);
    EXPECT_EQ(labels[1]->font().pixelSize(), 10);

    auto* toggle = row->findChild<QAbstractButton*>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    // The row was made switched on, so one click gives a single report of false.
    toggle->click();
    EXPECT_EQ(reports, std::vector<bool>{false});
}

class SceneImageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Thumbnails are wide pictures, red | green | blue in quarters, half
        // and quarter; full pictures are plain white.
        view.setImageSource([this](SceneID, bool full) {
            // Counts the reads. Setting the source before a scene is shown reads nothing, so the
            // first show makes it 1.
            ++loads;
            if (full) {
                QImage white(64, 64, QImage::Format_ARGB32);
                white.fill(Qt::white);
                return white;
            }
            QImage wide(400, 100, QImage::Format_ARGB32);
            QPainter p(&wide);
            p.fillRect(0, 0, 100, 100, Qt::red);
            p.fillRect(100, 0, 200, 100, Qt::green);
            p.fillRect(300, 0, 100, 100, Qt::blue);
            return wide;
        });
    }

    SceneImageView view;
    int loads = 0;
};

TEST_F(SceneImageViewTest, ShowsTheThumbnailCroppedToFillOrTheFullPictureOnRequest)
{
    // A square target takes the middle 100 pixels of the 400 wide thumbnail, x from 150 to 250.
    // That lies inside the green, which runs from 100 to 300, so red or blue in a corner means a
    // wrong crop.
    view.resize(100, 100);
    view.show(SceneID::auroraLake);
    QImage image = renderOverWhite(view);
    // Covered, not letterboxed: the centre of the wide picture, corner to corner.
    for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99), QPoint(50, 50)})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::green)) << p.x() << "," << p.y();

    view.show(SceneID::auroraLake); // the same picture again: nothing to read
    EXPECT_EQ(loads, 1);

    // Setting the flag reads nothing by itself; the next show does. The scene is the same, but the
    // full picture counts as another one, so it is loaded again.
    view.prefersFullResolution = true;
    view.show(SceneID::auroraLake);
    EXPECT_EQ(loads, 2);
    image = renderOverWhite(view);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));
}

TEST_F(SceneImageViewTest, ANewSourceShowsTheCurrentSceneAgainFromIt)
{
    view.resize(20, 20);
    view.show(SceneID::koiGarden);
    // No show follows: replacing the source has to read the current scene again by itself.
    view.setImageSource([](SceneID, bool) {
        QImage black(8, 8, QImage::Format_ARGB32);
        black.fill(Qt::black);
        return black;
    });
    EXPECT_EQ(view.scene(), SceneID::koiGarden);
    EXPECT_EQ(renderOverWhite(view).pixelColor(10, 10), QColor(Qt::black));
}

TEST(SceneImageView, CoverSourceIsTheCentredCropOfTheTargetsProportions)
{
    // The full height of 100 is kept, a square needs a width of 100, and (400 - 100) / 2 puts it
    // at x = 150.
    EXPECT_EQ(SceneImageView::coverSource(QSizeF(400, 100), QSizeF(100, 100)), QRectF(150, 0, 100, 100));
    // For a target twice as wide as high, the full width of 100 is kept with a height of 50, and
    // (400 - 50) / 2 puts it at y = 175.
    EXPECT_EQ(SceneImageView::coverSource(QSizeF(100, 400), QSizeF(200, 100)), QRectF(0, 175, 100, 50));
    // An empty picture has no proportions to work with and gives a null rectangle.
    EXPECT_TRUE(SceneImageView::coverSource(QSizeF(0, 0), QSizeF(10, 10)).isNull());
}

TEST(SceneImageView, AMissingPictureDrawsNothing)
{
    SceneImageView view([](SceneID, bool) { return QImage(); });
    view.resize(20, 20);
    view.show(SceneID::koiGarden);
    EXPECT_EQ(renderOverWhite(view).pixelColor(10, 10), QColor(Qt::white));
}
