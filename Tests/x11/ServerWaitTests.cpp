// What runs on every frame must not wait for the X server: with the server
// grabbed by another client (so it answers nobody else) the frame fence, the
// pointer watch and an overlay frame all return at once, and catch up when
// the server answers again.
#include "support/FakeClock.h"
#include "support/DesktopDriver.h"
#include "support/OtherClient.h"
#include "support/Patience.h"
#include "support/XcbReply.h"
#include "support/ProcessDisplay.h"

#include "platform/layers/EmitterLayer.h"
#include "platform/x11/X11Services.h"
#include "platform/surfaces/OverlayWindow.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Fence.h"
#include "platform/x11/X11PointerWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The server grabbed by another client while this lives. Should the code
// under test wait for the server after all, it would wait for ever; a
// watchdog lets go of the grab after the generous wait instead and notes
// that it had to.
class ServerGrab
{
public:
    ServerGrab()
    {
        xcb_grab_server(m_other.connection());
        m_other.sync(); // the grab is in force
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::milliseconds(generousWaitMs), [this] { return m_released; })) {
                m_forced = true;
                releaseLocked();
            }
        });
    }
    ~ServerGrab() { release(); }

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_released)
                releaseLocked();
        }
        m_done.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
    }
    bool ok() const { return m_other.ok(); }
    // Whether the code under test waited for the server (and the watchdog had
    // to let it go).
    bool forced() const { return m_forced; }

private:
    void releaseLocked()
    {
        xcb_ungrab_server(m_other.connection());
        xcb_flush(m_other.connection());
        m_released = true;
    }

    OtherClient m_other;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_released = false;
    std::atomic<bool> m_forced {false};
    std::thread m_watchdog;
};

// The pixels of a window's top strip, as the server holds them.
QByteArray topStrip(QWindow& window)
{
    xcb_connection_t* connection = processDisplay()->connection();
    const xcb_get_image_cookie_t cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
        X11Display::windowId(&window), 0, 0, uint16_t(window.width()), 120, ~0u);
    const XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection, cookie, nullptr));
    if (!reply)
        return {};
    return QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(reply.p)),
        xcb_get_image_data_length(reply.p));
}

bool anyPixel(const QByteArray& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](char c) { return c != 0; });
}

} // namespace

TEST(ServerWait, FencePassesOnlyOnceTheServerHasCaughtUp)
{
    ASSERT_NE(processDisplay(), nullptr);
    X11Fence fence(processDisplay());
    EXPECT_TRUE(fence.passed()); // nothing outstanding

    fence.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fence.passed(); }, generousWaitMs));

    ServerGrab grab;
    ASSERT_TRUE(grab.ok());
    fence.send();
    // The server answers nobody else while grabbed; asking does not wait.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(fence.passed());
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(grab.forced());
    grab.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fence.passed(); }, generousWaitMs));
}

TEST(ServerWait, PointerWatchAnswersFromTheLastReplyAndCatchesUp)
{
    FakeClock clock;
    X11PointerWatch watch(processDisplay(), clock);
    ASSERT_TRUE(DesktopDriver::moveTo(QPoint(123, 456)));
    // The first call asks and waits: no answer is in yet.
    auto state = watch.current();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->rootPixels, QPoint(123, 456));

    {
        ServerGrab grab;
        ASSERT_TRUE(grab.ok());
        // Frames a sixtieth of a second apart: the last answer, at once.
        for (int i = 0; i < 3; ++i) {
            clock.advance(1.0 / 60.0);
            state = watch.current();
            ASSERT_TRUE(state.has_value());
            EXPECT_EQ(state->rootPixels, QPoint(123, 456));
        }
        EXPECT_FALSE(grab.forced());
    }

    // The pointer moves; the answers catch up within a frame or two.
    ASSERT_TRUE(DesktopDriver::moveTo(QPoint(300, 200)));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        clock.advance(1.0 / 60.0);
        state = watch.current();
        return state && state->rootPixels == QPoint(300, 200);
    }, generousWaitMs));

    // After a pause no old answer is given: the first call asks afresh.
    ASSERT_TRUE(DesktopDriver::moveTo(QPoint(40, 30)));
    clock.advance(X11PointerWatch::pauseSeconds * 2);
    state = watch.current();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->rootPixels, QPoint(40, 30));
    EXPECT_EQ(state->position, QPointF(40, 1080 - 30));
}

TEST(ServerWait, OverlayFrameDoesNotWaitForTheServerToReadTheLastOne)
{
    // The scene band shows with or without a compositor.
    OverlayWindow window(QRectF(), QGuiApplication::primaryScreen(), WindowLevel::desktop() + 1, processServices());
    window.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, generousWaitMs));
    QImage flake(6, 6, QImage::Format_ARGB32_Premultiplied);
    flake.fill(Qt::white);
    EmitterCell cell;
    cell.contents = flake;
    cell.birthRate = 400;
    cell.lifetime = 30;
    cell.velocity = 200;
    cell.emissionLongitude = -M_PI / 2;
    auto emitter = EmitterLayer::create();
    emitter->setFrame(QRectF(0, 0, 1920, 1080));
    emitter->setEmitterShape(EmitterLayer::Shape::Line);
    emitter->setEmitterPosition(QPointF(960, 1080));
    emitter->setEmitterSize(QSizeF(1920, 1));
    emitter->setCells({cell});
    window.rootLayer()->addSublayer(emitter);
    LayerHost& host = window.layerHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isFrameTimerActive(); }, generousWaitMs));
    // Snow has reached the server, so the next frame writes where the
    // server was last sent pixels from.
    ASSERT_TRUE(QTest::qWaitFor([&] { return anyPixel(topStrip(window)); }, generousWaitMs));

    ServerGrab grab;
    ASSERT_TRUE(grab.ok());
    // Frames asked for while the server cannot read: each returns at once.
    for (int i = 0; i < 3; ++i) {
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &update);
    }
    EXPECT_FALSE(grab.forced());
    grab.release();
    // And the snow moves on once the server answers again.
    const QByteArray before = topStrip(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return topStrip(window) != before; }, generousWaitMs));
}
