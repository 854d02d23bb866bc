// On the test display: a full-screen window takes the surfaces in front of
// the user's windows off its screen (and the scene stops painting), and they
// come back when it leaves.
#include "platform/surfaces/OverlayWindow.h"
#include "platform/x11/X11Services.h"
#include "platform/surfaces/WindowOverlaySurface.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11OcclusionWatch.h"
#include "platform/x11/X11Stacking.h"
#include "support/Patience.h"
#include "support/ServerStacking.h"
#include "support/ProcessDisplay.h"

#include <QGuiApplication>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

bool mapped(QWindow* window)
{
    X11Display* display = processDisplay();
    auto* reply = xcb_get_window_attributes_reply(display->connection(),
        xcb_get_window_attributes(display->connection(), X11Display::windowId(window)), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// Reads the window list and applies what it says now, instead of on the next
// quiet moment, so a test can check what did not happen without waiting.
void settleNow()
{
    ASSERT_TRUE(ServerStacking::windowManagerCaughtUp());
    processServices()->occlusion->refreshNow();
    processServices()->stacking->restackNow();
    ServerStacking::sync();
    QCoreApplication::processEvents();
}

class Player : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(20, 20, 20));
    }
};

} // namespace

TEST(WinterDisplay, FullScreenWindowTakesInFrontSurfacesOffItsScreen)
{
    X11Display* display = processDisplay();
    ASSERT_NE(display, nullptr);
    if (!display->compositorActive())
        GTEST_SKIP() << "surfaces in front of windows need a compositor";
    QScreen* screen = QGuiApplication::primaryScreen();

    WindowOverlaySurface scene(screen, QRectF(), WindowLevel::desktop() + 1, QStringLiteral("Tarvo Scene"),
                               processServices());
    OverlayWindow weather(QRectF(), screen, WindowLevel::floating(), processServices());
    OverlayWindow behind(QRectF(), screen, WindowLevel::desktop() + 2, processServices());
    scene.orderFront();
    weather.orderFront();
    behind.orderFront();
    ASSERT_TRUE(QTest::qWaitFor([&] { return weather.isExposed() && behind.isExposed() && scene.window()->isExposed(); }, generousWaitMs));
    EXPECT_TRUE(scene.window()->layerHost().isHostVisible());

    // A small window is no reason to step aside.
    Player small;
    small.setGeometry(200, 200, 400, 300);
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small, generousWaitMs));
    settleNow();
    EXPECT_FALSE(processServices()->stacking->isOccluded(&weather));
    EXPECT_TRUE(mapped(&weather));

    Player player;
    player.setGeometry(300, 300, 500, 400);
    player.showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return processServices()->stacking->isOccluded(&weather); }, generousWaitMs));
    EXPECT_FALSE(mapped(&weather));
    EXPECT_FALSE(weather.isExposed());
    EXPECT_FALSE(weather.layerHost().isHostVisible());
    EXPECT_TRUE(weather.isOrderedIn()) << "still wanted: it only steps aside";
    // Behind the full-screen window nothing is seen either.
    EXPECT_TRUE(processServices()->stacking->isOccluded(&behind));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scene.window()->layerHost().isHostVisible(); }, generousWaitMs));
    // The scene belongs to the window manager: it stays mapped.
    EXPECT_TRUE(mapped(scene.window()));
    // An exposure while hidden (the window manager redrawing, a compositor
    // restarting) does not start the frame clock again.
    QExposeEvent exposure(QRegion(0, 0, 50, 50));
    QCoreApplication::sendEvent(scene.window(), &exposure);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scene.window()->layerHost().isHostVisible());

    // Ordered out and in again while the screen is taken: still off screen.
    weather.orderOut();
    weather.orderFront();
    settleNow();
    EXPECT_FALSE(mapped(&weather));

    player.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !processServices()->stacking->isOccluded(&weather); }, generousWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return weather.isExposed() && behind.isExposed(); }, generousWaitMs));
    EXPECT_TRUE(mapped(&weather));
    EXPECT_TRUE(weather.layerHost().isHostVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.window()->layerHost().isHostVisible(); }, generousWaitMs));

    // Going full-screen and closing: back as well.
    player.showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return processServices()->stacking->isOccluded(&weather); }, generousWaitMs));
    player.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !processServices()->stacking->isOccluded(&weather) && mapped(&weather); }, generousWaitMs));
}

TEST(WinterDisplay, SurfaceWithNothingToShowIsNotMappedYetStepsAsideUnderAFullScreenWindow)
{
    X11Display* display = processDisplay();
    ASSERT_NE(display, nullptr);
    if (!display->compositorActive())
        GTEST_SKIP() << "surfaces in front of windows need a compositor";
    QScreen* screen = QGuiApplication::primaryScreen();

    // As the snow-cap window: full-screen, in front of the windows, mapped
    // only while something on it draws.
    OverlayWindow caps(QRectF(), screen, WindowLevel::floating(), processServices());
    caps.setMappedOnlyWithContent(true);
    caps.orderFront();
    settleNow();
    EXPECT_FALSE(mapped(&caps));
    EXPECT_TRUE(caps.isOrderedIn());
    EXPECT_FALSE(caps.isHeldBack()) << "nothing holds it back: it has nothing to show";

    // A cap appears: mapped, and it paints.
    LayerPtr cap = Layer::create();
    cap->setFrame(QRectF(300, 400, 200, 12));
    cap->setBackgroundColor(Qt::white);
    caps.rootLayer()->addSublayer(cap);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(&caps) && caps.isExposed(); }, generousWaitMs));
    EXPECT_TRUE(caps.layerHost().isHostVisible());
    // Hidden, it draws nothing: unmapped again, still ordered in.
    cap->setHidden(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mapped(&caps); }, generousWaitMs));
    EXPECT_TRUE(caps.isOrderedIn());

    // Unmapped, it is still judged: a full-screen window takes its screen,
    // so whoever feeds it can stop its frames, and what shows meanwhile
    // stays off the screen until the window leaves.
    Player player;
    player.setGeometry(300, 300, 500, 400);
    player.showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return processServices()->stacking->isOccluded(&caps); }, generousWaitMs));
    cap->setHidden(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caps.isVisible(); }, generousWaitMs));
    settleNow();
    EXPECT_FALSE(mapped(&caps));
    player.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !processServices()->stacking->isOccluded(&caps) && mapped(&caps); },
                                generousWaitMs));
}

TEST(WinterDisplay, WindowsCoveringTheScreenHideWhatIsBehindThem)
{
    X11Display* display = processDisplay();
    ASSERT_NE(display, nullptr);
    if (!display->compositorActive())
        GTEST_SKIP() << "surfaces behind windows need a compositor";
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect all = screen->geometry();

    OverlayWindow behind(QRectF(), screen, WindowLevel::desktop() + 2, processServices());
    OverlayWindow front(QRectF(), screen, WindowLevel::floating(), processServices());
    behind.orderFront();
    front.orderFront();
    ASSERT_TRUE(QTest::qWaitFor([&] { return behind.isExposed() && front.isExposed(); }, generousWaitMs));

    // Two ordinary windows side by side, frames covering the whole screen.
    Player left, right;
    left.setGeometry(0, 30, all.width() / 2, all.height() - 40);
    right.setGeometry(all.width() / 2, 30, all.width() / 2, all.height() - 40);
    left.show();
    right.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return left.isExposed() && right.isExposed(); }, generousWaitMs));
    // Frames include the title bars; stretch them over every edge.
    left.setGeometry(-10, 20, all.width() / 2 + 10, all.height());
    right.setGeometry(all.width() / 2, 20, all.width() / 2 + 10, all.height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return processServices()->stacking->isOccluded(&behind); }, generousWaitMs));
    EXPECT_FALSE(behind.isExposed() && mapped(&behind));
    EXPECT_FALSE(processServices()->stacking->isOccluded(&front)) << "covered is not full-screen";

    right.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !processServices()->stacking->isOccluded(&behind) && mapped(&behind); }, generousWaitMs));
}

TEST(WinterDisplay, FullScreenWindowHoldsItsScreenUnderASmallerWindow)
{
    X11Display* display = processDisplay();
    ASSERT_NE(display, nullptr);
    if (!display->compositorActive())
        GTEST_SKIP() << "surfaces in front of windows need a compositor";
    QScreen* screen = QGuiApplication::primaryScreen();

    OverlayWindow weather(QRectF(), screen, WindowLevel::floating(), processServices());
    weather.orderFront();
    ASSERT_TRUE(QTest::qWaitFor([&] { return weather.isExposed(); }, generousWaitMs));

    Player video;
    video.setGeometry(300, 300, 500, 400);
    video.showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return processServices()->stacking->isOccluded(&weather); }, generousWaitMs));

    // A chat window beside the video, above it in the stacking: the
    // screen stays the video's.
    Player chat;
    chat.setGeometry(screen->geometry().width() - 520, 200, 480, 400);
    chat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chat, generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&video, &chat); }, generousWaitMs))
        << "the chat window is not above the video";
    settleNow();
    EXPECT_TRUE(processServices()->stacking->isOccluded(&weather));
    EXPECT_FALSE(mapped(&weather));

    // The video minimised: the chat window alone takes nothing.
    video.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !processServices()->stacking->isOccluded(&weather) && mapped(&weather); }, generousWaitMs));
}

TEST(WinterDisplay, AMovingSurfaceIsJudgedAgainWhereItGoes)
{
    X11Display* display = processDisplay();
    ASSERT_NE(display, nullptr);
    if (!display->compositorActive())
        GTEST_SKIP() << "surfaces behind windows need a compositor";

    // A visitor's window behind the user's windows, still beyond the left
    // edge: nobody sees it there.
    OverlayWindow visitor(QRectF(-200, 100, 135, 108), nullptr, WindowLevel::desktopIcon() - 2, processServices());
    visitor.orderFront();
    ASSERT_TRUE(QTest::qWaitFor([&] { return processServices()->stacking->isOccluded(&visitor); }, generousWaitMs));
    EXPECT_FALSE(mapped(&visitor));

    // Walked onto the screen: seen.
    visitor.setFrame(QRectF(-60, 100, 135, 108));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !processServices()->stacking->isOccluded(&visitor) && mapped(&visitor); }, generousWaitMs));

    // A full-screen window over it: out of sight, however it moves on.
    Player video;
    video.setGeometry(300, 300, 500, 400);
    video.showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return processServices()->stacking->isOccluded(&visitor); }, generousWaitMs));
    visitor.setFrame(QRectF(400, 100, 135, 108));
    settleNow();
    EXPECT_TRUE(processServices()->stacking->isOccluded(&visitor));
    EXPECT_FALSE(mapped(&visitor));
    video.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !processServices()->stacking->isOccluded(&visitor) && mapped(&visitor); }, generousWaitMs));
}
