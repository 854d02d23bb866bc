// A toy's hit panel on the test display: a click inside the toy's outline
// is taken, a click on the panel beside the outline falls through to the
// window below, and a drag keeps reporting after the pointer leaves.
#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "platform/x11/X11Services.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"
#include "support/DesktopDriver.h"
#include "support/Patience.h"
#include "support/ServerStacking.h"
#include "support/ProcessDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool moveTo(const QPointF& yUp)
{
    return DesktopDriver::moveTo(DesktopCoordinates::toQt(yUp));
}

bool compositorReady()
{
    X11Display* display = processDisplay();
    return display && QTest::qWaitFor([display] { return display->compositorActive(); }, generousWaitMs);
}

} // namespace

TEST(WinterToyPanelOnDisplay, TakesClicksInsideTheOutlineOnly)
{
    if (!compositorReady())
        GTEST_SKIP() << "the window below is held back without a compositor";

    OverlayWindow below(QRectF(), QGuiApplication::primaryScreen(), WindowLevel::desktop() + 1, processServices());
    below.setIgnoresMouseEvents(false);
    QSignalSpy belowClicks(&below, &OverlayWindow::mouseDown);
    below.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, generousWaitMs));

    QPainterPath tri;
    tri.moveTo(0, 0);
    tri.lineTo(1, 0);
    tri.lineTo(0.5, 1);
    tri.closeSubpath();
    const X11Services* x11 = processServices();
    WinterToyPanel panel(tri, x11 ? x11->stacking : nullptr, x11 ? x11->display : nullptr);
    QList<QPointF> downs;
    QList<QPointF> drags;
    QList<QPointF> ups;
    panel.onDown = [&](QPointF p) { downs << p; };
    panel.onDrag = [&](QPointF p) { drags << p; };
    panel.onUp = [&](QPointF p) { ups << p; };
    const QRectF frame(300, 300, 80, 80);
    panel.place(frame, QRectF(0, 0, 80, 80), &below);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&below, &panel); }, generousWaitMs));
    ServerStacking::sync();

    // Inside the outline, near its base: the panel takes it.
    const QPointF inside(frame.x() + 40, frame.y() + 10);
    ASSERT_TRUE(moveTo(inside));
    ASSERT_TRUE(DesktopDriver::click());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups.size() == 1; }, generousWaitMs));
    ASSERT_EQ(downs.size(), 1);
    EXPECT_NEAR(downs[0].x(), inside.x(), 1.5);
    EXPECT_NEAR(downs[0].y(), inside.y(), 1.5);
    EXPECT_EQ(belowClicks.count(), 0);
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);

    // The panel's top-left corner lies outside the outline: the click
    // reaches the window below.
    ASSERT_TRUE(moveTo(QPointF(frame.x() + 5, frame.y() + 75)));
    ASSERT_TRUE(DesktopDriver::click());
    EXPECT_TRUE(QTest::qWaitFor([&] { return belowClicks.count() == 1; }, generousWaitMs));
    EXPECT_EQ(downs.size(), 1);

    // A drag from the outline to far outside the panel keeps reporting.
    ASSERT_TRUE(moveTo(inside));
    ServerStacking::handleEventsSoFar();
    ASSERT_TRUE(DesktopDriver::press());
    ASSERT_TRUE(QTest::qWaitFor([&] { return downs.size() == 2; }, generousWaitMs));
    ASSERT_TRUE(moveTo(QPointF(frame.x() + 200, frame.y() + 150)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drags.isEmpty(); }, generousWaitMs));
    ASSERT_TRUE(DesktopDriver::release());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups.size() == 2; }, generousWaitMs));
    EXPECT_NEAR(ups[1].x(), frame.x() + 200, 1.5);
    EXPECT_NEAR(ups[1].y(), frame.y() + 150, 1.5);
    EXPECT_EQ(belowClicks.count(), 1);
}
