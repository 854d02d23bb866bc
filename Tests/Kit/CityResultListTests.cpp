// The city results from the keyboard: Down from the search field enters the
// list, Up and Down move along it, Return or Space picks, Tab reaches the
// rows right after the search controls, and the focused row is drawn apart.
#include "Tarvo/Kit/CityResultList.h"
#include "Tarvo/Kit/ClosureButton.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/Palette.h"

#include "support/Patience.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct SearchBox
{
    QWidget window;
    QLineEdit* field = new QLineEdit;
    QPushButton* search = new QPushButton(QStringLiteral("Search"));
    CityResultList* list = new CityResultList({});
    QPushButton* after = new QPushButton(QStringLiteral("After"));
    std::optional<City> picked;

    SearchBox()
    {
        // The dark window the rows stand on in the application.
        window.setPalette(Palette::qtPalette());
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        // Made in this order, as the panes make them: the list's rows come
        // into being after the control below it.
        layout->addWidget(field);
        layout->addWidget(search);
        layout->addWidget(list);
        layout->addWidget(after);
        list->setSearchField(field, search);
        window.show();
        window.activateWindow();
    }

    void show(const QList<City>& cities)
    {
        list->setCities(cities, [this](const City& city) {
            picked = city;
            list->clear();
        });
    }

    QWidget* focus() const { return QApplication::focusWidget(); }
};

const QList<City> three = {
    City{QStringLiteral("Oslo"), QStringLiteral("Norway"), 59.91, 10.75},
    City{QStringLiteral("Oslo"), QStringLiteral("Minnesota, United States"), 48.19, -97.13},
    City{QStringLiteral("Osaka"), QStringLiteral("Japan"), 34.69, 135.5},
};

} // namespace

TEST(CityResultList, ArrowsMoveThroughTheRowsAndReturnOrSpacePicks)
{
    SearchBox box;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.window, generousWaitMs));
    box.field->setFocus();
    ASSERT_EQ(box.focus(), box.field);

    // With no results, Down stays in the field.
    QTest::keyClick(box.field, Qt::Key_Down);
    EXPECT_EQ(box.focus(), box.field);

    box.show(three);
    const QList<QPushButton*> rows = box.list->rows();
    ASSERT_EQ(rows.size(), 3);
    QTest::keyClick(box.field, Qt::Key_Down);
    EXPECT_EQ(box.focus(), rows[0]);
    QTest::keyClick(box.focus(), Qt::Key_Down);
    QTest::keyClick(box.focus(), Qt::Key_Down);
    EXPECT_EQ(box.focus(), rows[2]);
    QTest::keyClick(box.focus(), Qt::Key_Down);
    EXPECT_EQ(box.focus(), rows[2]) << "Down on the last row stays there";
    QTest::keyClick(box.focus(), Qt::Key_Up);
    EXPECT_EQ(box.focus(), rows[1]);
    QTest::keyClick(box.focus(), Qt::Key_Up);
    QTest::keyClick(box.focus(), Qt::Key_Up);
    EXPECT_EQ(box.focus(), box.field) << "Up from the first row goes back to the field";

    struct Pick
    {
        const char* name;
        Qt::Key key;
        int row;
    };
    for (const Pick& pick : {Pick{"Return", Qt::Key_Return, 1}, Pick{"Enter", Qt::Key_Enter, 0},
                             Pick{"Space", Qt::Key_Space, 2}}) {
        SCOPED_TRACE(pick.name);
        box.picked.reset();
        box.show(three);
        box.field->setFocus();
        QTest::keyClick(box.field, Qt::Key_Down);
        for (int i = 0; i < pick.row; ++i)
            QTest::keyClick(box.focus(), Qt::Key_Down);
        QTest::keyClick(box.focus(), pick.key);
        ASSERT_TRUE(box.picked.has_value());
        EXPECT_EQ(CityResultList::title(*box.picked), CityResultList::title(three[pick.row]));
        EXPECT_TRUE(box.list->rows().isEmpty());
        EXPECT_EQ(box.focus(), box.field) << "the focus goes back to the field, not to nowhere";
    }
}

TEST(CityResultList, TabReachesTheRowsRightAfterTheSearchControls)
{
    SearchBox box;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.window, generousWaitMs));
    box.show(three);
    const QList<QPushButton*> rows = box.list->rows();
    box.field->setFocus();
    QList<QWidget*> order;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(box.focus(), Qt::Key_Tab);
        order.append(box.focus());
    }
    const QList<QWidget*> expected = {box.search, rows[0], rows[1], rows[2], box.after, box.field};
    EXPECT_EQ(order, expected);
}

// The row under the focus changes by at least 3:1 in a band two pixels deep
// along its top edge; the other rows are unchanged.
TEST(CityResultList, TheFocusedRowIsDrawnApart)
{
    SearchBox box;
    box.list->setCities(three, {});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.window, generousWaitMs));
    QPushButton* row = box.list->rows()[1];
    box.field->setFocus();
    // As seen in the window, over its background.
    const QRect where(row->mapTo(&box.window, QPoint(0, 0)), row->size());
    const QImage plain = box.window.grab(where).toImage();
    row->setFocus(Qt::TabFocusReason);
    const QImage focused = box.window.grab(where).toImage();
    ASSERT_EQ(plain.size(), focused.size());
    const int x = plain.width() / 2;
    const qreal ratio = plain.devicePixelRatio();
    int deep = 0;
    for (int y = 0; y < int(4 * ratio); ++y) {
        if (FocusRing::contrast(plain.pixelColor(x, y), focused.pixelColor(x, y)) >= 3)
            ++deep;
    }
    EXPECT_GE(deep, int(FocusRing::width * ratio));
}

TEST(FocusRing, StandsOutFromEveryFillItIsDrawnOn)
{
    const QColor background = Palette::background();
    for (const QColor& fill : {Palette::amber(), Palette::cardStrong(), Palette::card(), background,
                               QColor(Qt::transparent)}) {
        // The fill as seen over the window's background.
        const qreal a = fill.alphaF();
        const QColor seen = QColor::fromRgbF(float(fill.redF() * a + background.redF() * (1 - a)),
                                             float(fill.greenF() * a + background.greenF() * (1 - a)),
                                             float(fill.blueF() * a + background.blueF() * (1 - a)));
        EXPECT_EQ(FocusRing::readsOn(fill), FocusRing::contrast(FocusRing::color(), seen) >= 3.0)
            << fill.name(QColor::HexArgb).toStdString();
    }
    EXPECT_FALSE(FocusRing::readsOn(Palette::amber())) << "the accent face needs the ring outside it";
    EXPECT_TRUE(FocusRing::readsOn(Palette::cardStrong()));
    EXPECT_NEAR(FocusRing::contrast(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_GE(FocusRing::width, 2);
}
