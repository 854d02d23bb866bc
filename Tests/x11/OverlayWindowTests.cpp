// OverlayWindow on the test display: placement from y-up frames, clicks
// falling through or landing on an input region, the frame clock stopping
// when the window is hidden, and the behaviour with and without a compositor.
#include "ProbeWindow.h"
#include "support/DamageProtocol.h"
#include "support/FakeCompositor.h"
#include "support/OtherClient.h"

#include "platform/surfaces/OverlayWindow.h"
#include "platform/x11/X11Services.h"
#include "platform/layers/EmitterLayer.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Stacking.h"
#include "support/DesktopDriver.h"
#include "support/Patience.h"
#include "support/ServerStacking.h"
#include "support/ProcessDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

const QRectF screenFrame(0, 0, 1920, 1080);

QScreen* primary()
{
    return QGuiApplication::primaryScreen();
}

bool compositorRunning()
{
    return processDisplay() && processDisplay()->compositorActive();
}

std::shared_ptr<EmitterLayer> snowfall(const QSizeF& size)
{
    QImage flake(6, 6, QImage::Format_ARGB32_Premultiplied);
    flake.fill(Qt::white);
    EmitterCell cell;
    cell.contents = flake;
    cell.birthRate = 200;
    cell.lifetime = 30;
    cell.velocity = 40;
    cell.emissionLongitude = -M_PI / 2;
    auto emitter = EmitterLayer::create();
    emitter->setFrame(QRectF(QPointF(), size));
    emitter->setEmitterShape(EmitterLayer::Shape::Line);
    emitter->setEmitterPosition(QPointF(size.width() / 2, size.height()));
    emitter->setEmitterSize(QSizeF(size.width(), 1));
    emitter->setCells({cell});
    return emitter;
}

// The rectangles pushed into one window, heard from outside as the X server
// reports them.
class PushListener
{
public:
    explicit PushListener(xcb_window_t window)
    {
        m_type = DamageProtocol::begin(m_client.connection());
        if (m_type)
            m_watching = DamageProtocol::watch(m_client.connection(), window) == 0;
    }
    bool ok() const { return m_client.ok() && m_watching; }

    // Reads what has arrived: how many pushes covered all of `size`, and
    // how many pushes there were in all.
    void read(const QSize& size)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_client.connection())) {
            if ((event->response_type & 0x7f) == *m_type) {
                const DamageProtocol::NotifyEvent push = DamageProtocol::notify(event);
                ++pushes;
                if (push.x == 0 && push.y == 0 && push.width == size.width() && push.height == size.height())
                    ++whole;
            }
            std::free(event);
        }
    }

    int whole = 0;
    int pushes = 0;

private:
    OtherClient m_client;
    std::optional<uint8_t> m_type;
    bool m_watching = false;
};

} // namespace

TEST(OverlayWindow, PlacesItsFrameFromYUpPoints)
{
    OverlayWindow strip(QRectF(100, 0, 800, 38), nullptr, WindowLevel::dock() + 1, processServices());
    EXPECT_EQ(strip.geometry(), QRect(100, 1042, 800, 38));
    EXPECT_EQ(strip.frame(), QRectF(100, 0, 800, 38));

    strip.setFrame(QRectF(100, 430, 800, 600));
    EXPECT_EQ(strip.geometry(), QRect(100, 50, 800, 600));

    OverlayWindow scene(QRectF(), primary(), WindowLevel::desktop() + 1, processServices());
    EXPECT_EQ(scene.geometry(), primary()->geometry());
    EXPECT_EQ(scene.rootLayer()->bounds(), QRectF(0, 0, 1920, 1080));
    EXPECT_FALSE(scene.isVisible());
}

TEST(OverlayWindow, InFrontSurfacesWaitForACompositor)
{
    OverlayWindow scene(QRectF(), primary(), WindowLevel::desktop() + 1, processServices());
    scene.setTitle(QStringLiteral("Tarvo Scene"));
    OverlayWindow weather(QRectF(), primary(), WindowLevel::floating(), processServices());
    weather.setTitle(QStringLiteral("Tarvo Weather"));
    OverlayWindow ground(QRectF(0, 0, 1920, 180), nullptr, WindowLevel::desktopIcon() - 1, processServices());
    scene.orderFront();
    weather.orderFront();
    ground.orderFront();

    // The scene is opaque and shows in any case.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene, generousWaitMs));

    if (compositorRunning()) {
        EXPECT_TRUE(weather.translucencyAvailable());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&weather, generousWaitMs));
        EXPECT_FALSE(weather.isHeldBack());
        EXPECT_FALSE(ground.isHeldBack());
        return;
    }

    // No compositor: nothing translucent may cover the screen.
    EXPECT_FALSE(weather.translucencyAvailable());
    EXPECT_TRUE(weather.isOrderedIn());
    EXPECT_TRUE(weather.isHeldBack());
    EXPECT_FALSE(weather.isVisible());
    EXPECT_TRUE(ground.isHeldBack());

    // A compositor starts: the surfaces appear on their own ...
    QSignalSpy heldBack(&weather, &OverlayWindow::heldBackChanged);
    auto compositor = std::make_unique<FakeCompositor>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return weather.isVisible(); }, generousWaitMs));
    EXPECT_TRUE(ground.isVisible());
    ASSERT_EQ(heldBack.count(), 1);
    EXPECT_FALSE(heldBack.at(0).at(0).toBool());

    // ... and go when it quits, unless ordered out meanwhile.
    ground.orderOut();
    compositor->quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !weather.isVisible(); }, generousWaitMs));
    EXPECT_TRUE(weather.isHeldBack());
    EXPECT_FALSE(ground.isHeldBack());
    EXPECT_TRUE(scene.isVisible());
}

TEST(OverlayWindow, ClicksFallThroughUnlessOnTheInputRegion)
{
    if (!compositorRunning())
        GTEST_SKIP() << "in-front overlays are held back without a compositor";

    const QRect area(400, 300, 600, 400);
    ProbeWindow below;
    below.setTitle(QStringLiteral("Below"));
    below.setGeometry(area);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, generousWaitMs));

    OverlayWindow weather(QRectF(), primary(), WindowLevel::floating(), processServices());
    weather.setRootLayer(snowfall(QSizeF(1920, 1080)));
    weather.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&weather, generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&below, &weather); }, generousWaitMs));

    ASSERT_TRUE(DesktopDriver::clickAt(area.center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses == 1; }, generousWaitMs));

    // A sleigh-sized panel taking clicks on its lower-left quarter only
    // (y-up region in window points).
    OverlayWindow panel(QRectF(400, 1080 - 700, 200, 100), nullptr, WindowLevel::dock() + 1, processServices());
    panel.setInputRegion(QRegion(0, 0, 100, 50));
    QSignalSpy downs(&panel, &OverlayWindow::mouseDown);
    panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&weather, &panel); }, generousWaitMs));

    // Panel top-left is (400, 600) on screen; its lower-left quarter spans
    // x 400..500, y 650..700.
    ASSERT_TRUE(DesktopDriver::clickAt(QPoint(420, 690)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return downs.count() == 1; }, generousWaitMs));
    EXPECT_EQ(downs.at(0).at(0).toPointF(), QPointF(20, 10));
    EXPECT_EQ(below.presses, 1);

    ASSERT_TRUE(DesktopDriver::clickAt(QPoint(550, 620)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses == 2; }, generousWaitMs));
    EXPECT_EQ(downs.count(), 1);

    panel.setIgnoresMouseEvents(true);
    ServerStacking::sync(); // the new input shape is in place before the click
    ASSERT_TRUE(DesktopDriver::clickAt(QPoint(420, 690)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses == 3; }, generousWaitMs));
    EXPECT_EQ(downs.count(), 1);
}

TEST(OverlayWindow, FrameClockRunsOnlyWhileShownAndMoving)
{
    // The scene band shows with or without a compositor.
    OverlayWindow window(QRectF(), primary(), WindowLevel::desktop() + 1, processServices());
    LayerHost& host = window.layerHost();
    EXPECT_FALSE(host.isFrameTimerActive());

    window.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, generousWaitMs));
    EXPECT_TRUE(host.isHostVisible());
    // Nothing moves: no frames, once everything queued has run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.isFrameTimerActive());

    window.rootLayer()->addSublayer(snowfall(QSizeF(1920, 1080)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.isFrameTimerActive(); }, generousWaitMs));

    window.orderOut();
    EXPECT_FALSE(host.isHostVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.isFrameTimerActive(); }, generousWaitMs));
}

TEST(OverlayWindow, AWholeNewPictureIsSentAgainAndThenNothing)
{
    // A compositor may miss a push now and then (mutter under load kept a
    // scene's first picture though the window held the next): a frame that
    // changed the whole window reaches the server twice more a moment
    // later, and then nothing while the window holds still. What changes
    // only a part of a window is not repeated.
    struct Case
    {
        const char* name;
        QRectF picture;
    };
    const Case cases[] = {{"a picture over all of it", QRectF(0, 0, 400, 300)},
        {"a mark on a clear window", QRectF(40, 40, 30, 30)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayWindow window(QRectF(0, 0, 400, 300), nullptr, WindowLevel::desktop() + 1, processServices());
        auto picture = Layer::create();
        picture->setFrame(c.picture);
        picture->setBackgroundColor(QColor(30, 60, 140));
        window.rootLayer()->addSublayer(picture);
        PushListener listener(xcb_window_t(window.winId()));
        ASSERT_TRUE(listener.ok());
        window.orderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, generousWaitMs));
        const QSize size = window.size() * window.devicePixelRatio();
        // Until a few seconds pass with nothing sent: the last repeat is
        // due three seconds after the frame it repeats.
        const auto untilStill = [&] {
            int before = -1;
            while (before != listener.pushes) {
                before = listener.pushes;
                QTest::qWait(4000);
                listener.read(size);
            }
        };

        // The first frame is drawn whole: it and its two repeats (an
        // exposure drawn whole again starts them over).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                listener.read(size);
                return listener.whole >= 3;
            },
            generousWaitMs));
        untilStill();
        EXPECT_EQ(listener.pushes, listener.whole) << "only whole pictures were sent";

        // A small change beside the mark: sent once.
        if (c.picture.width() < 400) {
            const int whole = listener.whole;
            const int pushes = listener.pushes;
            auto mark = Layer::create();
            mark->setFrame(QRectF(200, 200, 20, 20));
            mark->setBackgroundColor(Qt::white);
            window.rootLayer()->addSublayer(mark);
            untilStill();
            EXPECT_GT(listener.pushes, pushes);
            EXPECT_EQ(listener.whole, whole);
        }
    }
}
