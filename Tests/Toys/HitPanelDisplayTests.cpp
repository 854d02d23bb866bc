// A toy's hit panel on the test display: a click inside the toy's outline
// is taken, a click on the panel beside the outline falls through to the
// window below, and a drag keeps reporting after the pointer leaves.
#include "Tarvo/Overlay/OverlayWindow.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool moveTo(const QPointF& yUp)
{
    const QPointF qt = DesktopCoordinates::toQt(yUp);
    return xdotool({QStringLiteral("mousemove"), QString::number(int(qt.x())), QString::number(int(qt.y()))});
}

bool compositorReady()
{
    X11Display* display = X11Display::instance();
    return display && QTest::qWaitFor([display] { return display->compositorActive(); }, 3000);
}

} // namespace

TEST(WinterToyPanelOnDisplay, TakesClicksInsideTheOutlineOnly)
{
    if (!compositorReady())
        GTEST_SKIP() << "the window below is held back without a compositor";

    OverlayWindow below(QRectF(), QGuiApplication::primaryScreen(), WindowLevel::desktop() + 1);
    below.setIgnoresMouseEvents(false);
    QSignalSpy belowClicks(&below, &OverlayWindow::mouseDown);
    below.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));

    QPainterPath tri;
    tri.moveTo(0, 0);
    tri.lineTo(1, 0);
    tri.lineTo(0.5, 1);
    tri.closeSubpath();
    WinterToyPanel panel(tri);
    QList<QPointF> downs;
    QList<QPointF> drags;
    QList<QPointF> ups;
    panel.onDown = [&](QPointF p) { downs << p; };
    panel.onDrag = [&](QPointF p) { drags << p; };
    panel.onUp = [&](QPointF p) { ups << p; };
    const QRectF frame(300, 300, 80, 80);
    panel.place(frame, QRectF(0, 0, 80, 80), &below);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::qWait(200);

    // Inside the outline, near its base: the panel takes it.
    const QPointF inside(frame.x() + 40, frame.y() + 10);
    ASSERT_TRUE(moveTo(inside));
    QTest::qWait(100);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups.size() == 1; }, 3000));
    ASSERT_EQ(downs.size(), 1);
    EXPECT_NEAR(downs[0].x(), inside.x(), 1.5);
    EXPECT_NEAR(downs[0].y(), inside.y(), 1.5);
    EXPECT_EQ(belowClicks.count(), 0);
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);

    // The panel's top-left corner lies outside the outline: the click
    // reaches the window below.
    ASSERT_TRUE(moveTo(QPointF(frame.x() + 5, frame.y() + 75)));
    QTest::qWait(100);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return belowClicks.count() == 1; }, 3000));
    EXPECT_EQ(downs.size(), 1);

    // A drag from the outline to far outside the panel keeps reporting.
    ASSERT_TRUE(moveTo(inside));
    QTest::qWait(100);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return downs.size() == 2; }, 3000));
    ASSERT_TRUE(moveTo(QPointF(frame.x() + 200, frame.y() + 150)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drags.isEmpty(); }, 3000));
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups.size() == 2; }, 3000));
    EXPECT_NEAR(ups[1].x(), frame.x() + 200, 1.5);
    EXPECT_NEAR(ups[1].y(), frame.y() + 150, 1.5);
    EXPECT_EQ(belowClicks.count(), 1);
}
