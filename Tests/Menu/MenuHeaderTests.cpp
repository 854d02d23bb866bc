// The header card's texts, layout and pixels.
#include "Menu/FakeMenuModel.h"

#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SceneImageView.h"
#include "Tarvo/Menu/MenuHeaderView.h"
#include "Tarvo/Menu/MenuShadeView.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "support/TextContrast.h"
#include "support/TextEdge.h"

#include "support/ScopedResourceRoot.h"
#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

WeatherSnapshot stormAt(double celsius)
{
    WeatherSnapshot snapshot;
    snapshot.kind = WeatherKind::storm;
    snapshot.temperatureC = celsius;
    return snapshot;
}

// The header as it shows inside a holder of the menu's background colour.
QImage renderHeader(MenuHeaderView& header)
{
    QWidget holder;
    QPalette p = holder.palette();
    p.setColor(QPalette::Window, Palette::background());
    holder.setPalette(p);
    holder.resize(header.size());
    header.setParent(&holder);
    header.move(0, 0);
    holder.show();
    QImage image(header.size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    header.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    header.setParent(nullptr);
    return image;
}

int luminance(const QColor& c)
{
    return qGray(c.rgb());
}

class MenuHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        header.imageView()->setImageSource([this](SceneID scene, bool) {
            requested = scene;
            return picture;
        });
        header.resize(280, 96);
    }

    FakeMenuModel model;
    MenuHeaderView header;
    QImage picture;
    std::optional<SceneID> requested;
};

} // namespace

TEST_F(MenuHeaderTest, WithoutAForecastTheLinesInviteAChoiceAndNameThePlace)
{
    header.update(model);
    EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("Tarvo"));
    EXPECT_EQ(header.weatherLabel()->text(), QStringLiteral("Choose a city to follow the sky"));
    EXPECT_EQ(header.placeLabel()->text(), QStringLiteral("Madrid"));

    model.store.update([](SettingsData& d) { d.useLocation = true; });
    header.update(model);
    EXPECT_EQ(header.placeLabel()->text(), QStringLiteral("Current location"));
}

TEST_F(MenuHeaderTest, AStormForecastNamesThunderOnBothLines)
{
    model.forecast = stormAt(18.4);
    header.update(model);
    EXPECT_TRUE(header.weatherLabel()->text().startsWith(QStringLiteral("Thunder")));
    EXPECT_EQ(header.weatherLabel()->text(), QStringLiteral("Thunder · 18°C"));
    EXPECT_EQ(header.placeLabel()->text(), QStringLiteral("Madrid · Thunder"));
}

TEST_F(MenuHeaderTest, ShowsTheThumbnailOfTheStoredScene)
{
    model.store.update([](SettingsData& d) { d.scene = SceneID::mistyLake; });
    header.update(model);
    EXPECT_EQ(requested, std::optional<SceneID>(SceneID::mistyLake));
    EXPECT_FALSE(header.imageView()->prefersFullResolution);
}

TEST_F(MenuHeaderTest, LabelsSitWhereTheCardPlacesThem)
{
    header.update(model);
    EXPECT_EQ(header.titleLabel()->geometry(), QRect(12, 9, 256, 22));
    EXPECT_EQ(header.weatherLabel()->geometry(), QRect(12, 32, 256, 14));
    EXPECT_EQ(header.placeLabel()->geometry(), QRect(12, 76, 256, 12));
    EXPECT_EQ(header.titleLabel()->font().pixelSize(), 17);
    EXPECT_EQ(header.weatherLabel()->font().pixelSize(), 10);
    EXPECT_EQ(header.placeLabel()->font().pixelSize(), 9);
    for (QLabel* label : {header.titleLabel(), header.weatherLabel(), header.placeLabel()})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// A place name longer than the card ends in an ellipsis inside the card's
// text column, not cut mid-letter at its edge.
TEST_F(MenuHeaderTest, ALongPlaceNameEndsInAnEllipsisInsideTheCard)
{
    const QString longName = QStringLiteral("Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch");
    model.forecast = stormAt(3);
    model.store.update([&](SettingsData& d) { d.city.name = longName; });
    header.update(model);
    EXPECT_EQ(header.placeLabel()->text(), longName + QStringLiteral(" · Thunder"));
    EXPECT_FALSE(textIsCutAtRightEdge(header.placeLabel()));
}

TEST_F(MenuHeaderTest, AMissingThumbnailLeavesThePanelUnderTheShade)
{
    picture = QImage(); // no file
    header.update(model);
    const QImage shown = renderHeader(header);

    // The panel colour with the shade drawn over it, and nothing else.
    QImage expected(header.size(), QImage::Format_ARGB32);
    expected.fill(Palette::panel());
    MenuShadeView shade;
    shade.resize(header.size());
    shade.render(&expected, QPoint(), QRegion(), QWidget::DrawChildren);

    for (QPoint p : {QPoint(140, 60), QPoint(270, 20), QPoint(270, 66), QPoint(270, 90)})
        EXPECT_EQ(shown.pixelColor(p), expected.pixelColor(p)) << p.x() << "," << p.y();

    // Rounded corners: the menu's colour outside the card.
    EXPECT_EQ(shown.pixel(0, 0), Palette::background().rgb());
    EXPECT_EQ(shown.pixel(279, 95), Palette::background().rgb());
}

TEST_F(MenuHeaderTest, TheShadeIsDarkestAtTheTopAndLightestAboveTheBand)
{
    picture = QImage(560, 192, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    header.update(model);
    const QImage shown = renderHeader(header);

    const int x = 270; // clear of every text
    const int top = luminance(shown.pixelColor(x, 2));
    const int middle = luminance(shown.pixelColor(x, 48));
    const int aboveBand = luminance(shown.pixelColor(x, 96 - 33));
    const int inBand = luminance(shown.pixelColor(x, 96 - 12));
    EXPECT_NEAR(top, 255 * (1 - 0.80), 8);
    EXPECT_NEAR(middle, 255 * (1 - 0.25), 8);
    EXPECT_LT(top, middle);
    EXPECT_LT(middle, aboveBand);
    EXPECT_LT(inBand, aboveBand);
    // 17 % black a third of the way up from the bottom edge.
    EXPECT_NEAR(aboveBand, 255 * (1 - 0.17), 8);
}

// The shade is the gradient and the bottom band and nothing else: over a
// white picture, every row of the card (away from the text) has the shade's
// value, with no strip across the picture.
TEST_F(MenuHeaderTest, TheShadeIsASmoothGradientAndTheBottomBandOnly)
{
    picture = QImage(560, 192, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    header.update(model);
    for (QLabel* label : {header.titleLabel(), header.weatherLabel(), header.placeLabel()})
        label->hide();
    const QImage shown = renderHeader(header);
    const int h = shown.height();
    for (int x : {40, 140, 270}) {
        for (int y = 1; y < h - 1; ++y) {
            // From the bottom edge (clear) through 25 % halfway up to 82 %
            // at the top, and 42 % more in the band along the bottom.
            const double up = (h - (y + 0.5)) / h;
            const double gradient = up < 0.5 ? 0.25 * up / 0.5 : 0.25 + (0.82 - 0.25) * (up - 0.5) / 0.5;
            const double band = y >= h - MenuShadeView::bandHeight ? 0.42 : 0.0;
            const double expected = 255 * (1 - gradient) * (1 - band);
            EXPECT_NEAR(luminance(shown.pixelColor(x, y)), expected, 4) << x << "," << y;
        }
    }
}

namespace {

// What lies under a label's letters in the shown header, its halo
// included and its text taken away, and how much text covers each pixel:
// the header drawn once with the label in its colour and once in black of
// the same alpha (the halo follows the letters' alpha, not their colour).
struct UnderText
{
    QImage backdrop; // RGB32
    QImage coverage; // Grayscale8, 255 where the letters are fully drawn (whatever their alpha)
};

UnderText underText(MenuHeaderView& header, QLabel* label)
{
    const QColor color = label->palette().color(QPalette::WindowText);
    const QImage shown = renderHeader(header).convertToFormat(QImage::Format_RGB32);
    QPalette dark = label->palette();
    dark.setColor(QPalette::WindowText, QColor::fromRgbF(0, 0, 0, color.alphaF()));
    const QPalette own = label->palette();
    // The halo's cached picture of the letters is made again for each.
    label->setPalette(dark);
    if (QGraphicsEffect* halo = label->graphicsEffect())
        halo->update();
    const QImage black = renderHeader(header).convertToFormat(QImage::Format_RGB32);
    label->setPalette(own);
    if (QGraphicsEffect* halo = label->graphicsEffect())
        halo->update();

    UnderText out{QImage(shown.size(), QImage::Format_RGB32), QImage(shown.size(), QImage::Format_Grayscale8)};
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor w = shown.pixelColor(x, y);
            const QColor b = black.pixelColor(x, y);
            // Drawn with colour c of alpha a at coverage k: shown = under
            // (1 - k a) + c k a, and in black under (1 - k a).
            const double a = std::max(0.01, double(color.alphaF()));
            const double k =
                std::clamp(double(w.greenF() - b.greenF()) / std::max(0.01, double(color.greenF()) * a), 0.0, 1.0);
            const double keep = std::max(0.05, 1 - k * a);
            out.backdrop.setPixelColor(x, y, QColor::fromRgbF(float(std::min(1.0, b.redF() / keep)),
                                                              float(std::min(1.0, b.greenF() / keep)),
                                                              float(std::min(1.0, b.blueF() / keep))));
            out.coverage.setPixel(x, y, qRgb(int(k * 255), int(k * 255), int(k * 255)));
        }
    }
    return out;
}

} // namespace

// The header's lines keep 4.5:1 where their letters are drawn, over the
// thumbnail of every scene; the title, large text (17 pt semibold), 3:1 as
// large text needs.
TEST(MenuHeaderContrast, LinesReadOnEveryScene)
{
    ScopedResourceRoot resources(QStringLiteral(TARVO_TEST_ASSETS_DIR));
    FakeMenuModel model;
    MenuHeaderView header;
    header.resize(280, 96);
    double worst = 100;
    for (SceneID scene : SceneID::allCases()) {
        model.store.update([scene](SettingsData& d) { d.scene = scene; });
        header.update(model);
        for (QLabel* label : {header.titleLabel(), header.weatherLabel(), header.placeLabel()}) {
            if (label->text().isEmpty())
                continue;
            const QColor text = label->palette().color(QPalette::WindowText);
            const UnderText under = underText(header, label);
            // The letters' pixels only: the halo lies around them, not
            // across the line's whole box.
            QList<QRgb> beneath;
            for (int y = label->geometry().top(); y <= label->geometry().bottom(); ++y) {
                for (int x = label->geometry().left(); x <= label->geometry().right(); ++x) {
                    if (qGray(under.coverage.pixel(x, y)) >= 160)
                        beneath.append(under.backdrop.pixel(x, y));
                }
            }
            ASSERT_GT(beneath.size(), 10) << "no letters found";
            QImage letters(int(beneath.size()), 1, QImage::Format_RGB32);
            for (int i = 0; i < letters.width(); ++i)
                letters.setPixel(i, 0, beneath[i]);
            const double ratio = textContrast(letters, letters.rect(), text);
            const double needed = label == header.titleLabel() ? 3.0 : 4.5;
            worst = std::min(worst, ratio / needed * 4.5);
            EXPECT_GE(ratio, needed) << scene.rawValue().toStdString() << ": " << label->text().toStdString();
        }
    }
    std::printf("lowest contrast %.2f (in 4.5:1 terms)\n", worst);
}
