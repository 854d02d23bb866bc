// The closure-driven controls report what the user does, and only that.
#include "Tarvo/Kit/ActionSegmented.h"
#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Kit/ClosureButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

TEST(ClosureButton, RunsItsClosureOnClickAndShowsASymbolOnlyWhenNamed)
{
    // The closures add 1 and 10 to one counter, so the sum tells which of them ran and how often:
    // 11 is one run of each, while 2 or 20 would be one closure run twice.
    int presses = 0;
    ClosureButton plain(QStringLiteral("Refresh"), std::nullopt, [&] { ++presses; });
    ClosureButton withSymbol(QStringLiteral("Settings"), QStringLiteral("gearshape"), [&] { presses += 10; });
    ClosureButton unknownSymbol(QStringLiteral("Odd"), QStringLiteral("no.such.symbol"), {});

    EXPECT_TRUE(plain.icon().isNull());
    EXPECT_FALSE(withSymbol.icon().isNull());
    EXPECT_TRUE(unknownSymbol.icon().isNull());
    EXPECT_EQ(withSymbol.text(), QStringLiteral("Settings"));

    // The buttons are never shown, so they are given a size here: a click without a position aims
    // at the middle of the widget's rectangle.
    plain.resize(100, 30);
    withSymbol.resize(100, 30);
    QTest::mouseClick(&plain, Qt::LeftButton);
    QTest::mouseClick(&withSymbol, Qt::LeftButton);
    EXPECT_EQ(presses, 11);

    // No closure: a click does nothing, and does not crash.
    unknownSymbol.resize(100, 30);
    QTest::mouseClick(&unknownSymbol, Qt::LeftButton);
}

TEST(ActionSwitch, ReportsUserFlipsButNotChangesFromCode)
{
    std::vector<bool> reports;
    ActionSwitch toggle(false, [&](bool on) { reports.push_back(on); });
    toggle.resize(toggle.sizeHint());
    EXPECT_FALSE(toggle.isChecked());

    toggle.setChecked(true); // a subscription following the settings
    EXPECT_TRUE(reports.empty());

    // setChecked left the switch on, so the first click reports false and the second true.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(reports, (std::vector<bool>{false, true}));

    // After two clicks the switch is on again, and the last report was true. A Space that reported
    // nothing would therefore fail the check below as surely as a wrong value.
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_EQ(reports.back(), false);
}

TEST(ActionSlider, StartsAtItsValueAndReportsEveryValueWhileDragged)
{
    std::vector<double> reports;
    ActionSlider slider(0.6, [&](double v) { reports.push_back(v); });
    slider.resize(213, 26);
    slider.show();
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.6);

    slider.setDoubleValue(0.2);
    slider.setDoubleValue(7.0); // clamped, and still quiet
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 1.0);
    EXPECT_TRUE(reports.empty());
    // The clamped call left the knob at 1.0, where a drag to the right has nothing to report, so
    // it goes back to 0.6 first.
    slider.setDoubleValue(0.6);

    // Drag the knob from where it is to beyond the right end, in steps.
    const QRect handle = [&] {
        // The style is asked where the knob is for the slider's current range and position, so
        // that the press lands on it and the drag starts from 0.6.
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.sliderPosition();
        option.sliderValue = slider.value();
        return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    }();
    QPoint at = handle.center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, at);
    // Twelve steps of 10 pixels make 120. From 0.6, at most 0.4 of the 213 pixels is left, about
    // 85, so the last moves are past the end.
    for (int i = 0; i < 12; ++i) {
        at += QPoint(10, 0);
        // A move has no button that caused it, hence NoButton, but the left one is given as held,
        // which makes it part of a drag.
        QMouseEvent move(QEvent::MouseMove, at, slider.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&slider, &move);
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);

    ASSERT_GE(reports.size(), 5u);
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_GE(reports[i], 0.0);
        EXPECT_LE(reports[i], 1.0);
        if (i > 0) {
            // The rise is strict, so the moves past the end, where the value stays at 1.0, must
            // not report it again.
            EXPECT_GT(reports[i], reports[i - 1]);
        }
    }
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);
    EXPECT_GT(reports.front(), 0.6);
}

TEST(ActionSlider, KeepsQuarterValuesExact)
{
    std::vector<double> reports;
    ActionSlider slider(0.125, [&](double v) { reports.push_back(v); });
    EXPECT_EQ(slider.doubleValue(), 0.125);
    // Unlike setDoubleValue, a direct setValue reports. The product comes before the division, as
    // 3 / 8 alone is 0 in integers. 0.375 is exact in binary, so plain equality is asked for.
    slider.setValue(ActionSlider::steps * 3 / 8); // as a user move arrives
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], 0.375);
}

TEST(ActionSegmented, SelectsTheGivenSegmentAndReportsTheChosenIndex)
{
    std::vector<int> reports;
    ActionSegmented control({QStringLiteral("Day"), QStringLiteral("Auto"), QStringLiteral("Night")}, 1,
                            [&](int i) { reports.push_back(i); });
    control.resize(control.sizeHint());
    EXPECT_EQ(control.count(), 3);
    EXPECT_EQ(control.selected(), 1);

    control.setSelected(0);
    // Clamping would have selected 2, the last segment; the selection has to stay at 0.
    control.setSelected(9); // out of range: ignored
    EXPECT_EQ(control.selected(), 0);
    EXPECT_TRUE(reports.empty());

    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center());
    EXPECT_EQ(reports, std::vector<int>{2});
    EXPECT_EQ(control.selected(), 2);

    // A press that leaves its segment before the release chooses nothing.
    QTest::mousePress(&control, Qt::LeftButton, {}, control.segmentRect(0).center());
    QTest::mouseRelease(&control, Qt::LeftButton, {}, control.segmentRect(1).center());
    EXPECT_EQ(reports.size(), 1u);

    // The abandoned press left the selection at 2, so Left reports 1.
    control.setFocus();
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(reports.back(), 1);
}
