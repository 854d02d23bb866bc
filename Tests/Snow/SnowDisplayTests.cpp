// On the test display: another application's window gets a snow cap above
// its title bar, and the cap follows the window when it moves; a panel along
// the bottom of the screen gets its strip of snow; the snow-cap window is no
// more, to the compositor, than the caps it shows.
#include "platform/surfaces/ContentShape.h"
#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Overlay/WeatherRenderView.h"
#include "Tarvo/Snow/DockSnow.h"
#include "Tarvo/Snow/SnowCapWindow.h"
#include "Tarvo/Snow/SystemSnowPlatform.h"
#include "Tarvo/Snow/WindowSnowController.h"
#include "Tarvo/Snow/WindowSnowView.h"
#include "Tarvo/Snow/WindowTracker.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Services.h"
#include "platform/x11/X11Stacking.h"
#include "support/FakeCompositor.h"
#include "support/DesktopDriver.h"
#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/OtherClient.h"
#include "support/ProcessDisplay.h"
#include "support/RegionArea.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <xcb/shape.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Another application's window: xmessage, 500 x 200 at (300, 200).
struct Client
{
    QProcess process;

    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    }
    bool start(const QString& text)
    {
        process.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("500x200+300+200"), text});
        return process.waitForStarted(generousWaitMs);
    }
    ~Client()
    {
        process.kill();
        process.waitForFinished(generousWaitMs);
    }
};

std::optional<WindowSnowGeometry::Surface> acceptingWindow(const WindowSnowController& controller)
{
    for (const auto& s : controller.lastSnapshot()) {
        if (s.acceptsSnow)
            return s;
    }
    return std::nullopt;
}

// A window's shape of `kind` as another client reads it from the server.
QRegion shapeOf(OtherClient& client, xcb_window_t window, xcb_shape_kind_t kind)
{
    xcb_connection_t* c = client.connection();
    xcb_shape_get_rectangles_reply_t* reply =
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, kind), nullptr);
    QRegion region;
    if (!reply)
        return region;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    std::free(reply);
    return region;
}


// For a while, a window manager of another name on the display: the root's
// check window is ours, named `name`; the real one is put back after.
struct ManagerNamed
{
    ManagerNamed(OtherClient& client, const char* name)
        : c(client.connection())
        , root(client.root())
    {
        check = client.createOverrideRedirect();
        const xcb_atom_t checkAtom = atom("_NET_SUPPORTING_WM_CHECK");
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, checkAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (reply && xcb_get_property_value_length(reply) == 4)
            before = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                            uint32_t(std::strlen(name)), name);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
        client.sync();
    }
    ~ManagerNamed()
    {
        const xcb_atom_t checkAtom = atom("_NET_SUPPORTING_WM_CHECK");
        if (before != XCB_WINDOW_NONE)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, checkAtom, XCB_ATOM_WINDOW, 32, 1, &before);
        else
            xcb_delete_property(c, root, checkAtom);
        xcb_destroy_window(c, check);
        xcb_flush(c);
    }
    ManagerNamed(const ManagerNamed&) = delete;
    ManagerNamed& operator=(const ManagerNamed&) = delete;

    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* c;
    xcb_window_t root;
    xcb_window_t check = XCB_WINDOW_NONE;
    xcb_window_t before = XCB_WINDOW_NONE;
};

// What the server shows of a 32-bit window, read by another client: its
// bounding shape and its pixels, in the pixels of a screen whose top left
// corner is at `origin` on the root.
struct ShownPart
{
    QRegion region;
    QImage pixels;
    QPoint corner;

    // Pixels the window draws (alpha over a quarter) inside and outside
    // `area`, within what it shows.
    qint64 drawnInside(const QRegion& area) const { return drawn(area, true); }
    qint64 drawnOutside(const QRegion& area) const { return drawn(area, false); }
    qint64 drawn(const QRegion& area, bool inside) const
    {
        qint64 count = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                const QPoint at = corner + QPoint(x, y);
                if (qAlpha(line[x]) > 64 && region.contains(at) && area.contains(at) == inside)
                    ++count;
            }
        }
        return count;
    }
};

ShownPart shownPart(OtherClient& client, xcb_window_t window, const QPoint& origin)
{
    xcb_connection_t* c = client.connection();
    ShownPart shown;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, client.root(), 0, 0), nullptr);
    if (geometry && at && geometry->depth == 32) {
        shown.corner = QPoint(at->dst_x, at->dst_y) - origin;
        shown.region = shapeOf(client, window, XCB_SHAPE_SK_BOUNDING).translated(shown.corner);
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
            nullptr);
        if (image && xcb_get_image_data_length(image) >= int(geometry->width) * geometry->height * 4)
            shown.pixels = QImage(xcb_get_image_data(image), geometry->width, geometry->height,
                                  int(geometry->width) * 4, QImage::Format_ARGB32_Premultiplied)
                               .copy();
        std::free(image);
    }
    std::free(geometry);
    std::free(at);
    return shown;
}
} // namespace

TEST(SnowDisplay, CapSitsOnTheTitleBarAndFollowsTheWindow)
{
    ASSERT_NE(processDisplay(), nullptr);
    if (!Client::available())
        GTEST_SKIP() << "needs xmessage and xdotool";
    if (!processDisplay()->compositorActive())
        GTEST_SKIP() << "the snow windows are held back without a compositor";

    Client client;
    ASSERT_TRUE(client.start(QStringLiteral("snow")));

    WindowSnowController controller(std::make_unique<SystemSnowPlatform>(processServices(), Clock::system()));
    controller.update(true, false, EffectID::snow, 1.0, false);
    ASSERT_TRUE(controller.isTimerActive());
    ASSERT_FALSE(controller.views().empty());
    const WindowSnowView& view = *controller.views().front();

    std::optional<WindowSnowGeometry::Surface> window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window = acceptingWindow(controller);
            return window && view.caps().contains(window->id);
        },
        generousWaitMs));
    const Rect screen = view.frame();
    // The frame includes the window manager's title bar: taller than the
    // 200 px client, and the cap sits on its top edge.
    EXPECT_GT(window->frame.height(), 200);
    EXPECT_EQ(view.capOrigin(window->id),
              QPointF(window->frame.minX() - screen.minX(), window->frame.maxY() - screen.minY()));
    EXPECT_FALSE(view.capOutline(window->id).isEmpty());
    EXPECT_EQ(view.caps().at(window->id)->superlayer(), view.layer().get());

    const QPointF before = *view.capOrigin(window->id);
    ASSERT_TRUE(DesktopDriver::xdotool(
        {QStringLiteral("windowmove"), QString::number(window->id), QStringLiteral("700"), QStringLiteral("400")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.capOrigin(window->id).value_or(before) != before; }, generousWaitMs));
    const auto moved = acceptingWindow(controller);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(view.capOrigin(window->id),
              QPointF(moved->frame.minX() - screen.minX(), moved->frame.maxY() - screen.minY()));
    EXPECT_NEAR(moved->frame.minX() - window->frame.minX(), 400, 2);
    EXPECT_NEAR(moved->frame.maxY() - window->frame.maxY(), -200, 2);

    controller.stopTimer();
    controller.closeWindows();
}

TEST(SnowDisplay, TheWindowListIsReadAgainOnlyAfterAChangeOrASecond)
{
    ASSERT_NE(processServices(), nullptr);
    if (!Client::available())
        GTEST_SKIP() << "needs xmessage and xdotool";
    Client client;
    ASSERT_TRUE(client.start(QStringLiteral("quiet")));

    // A tracker of the test's own, on a clock it moves.
    const X11Services* x11 = processServices();
    FakeClock clock;
    WindowTracker tracker(*x11->display, *x11->snapshot, *x11->stacking, clock);
    // Any window number not in the list: every window counts.
    const uint32_t below = 1;
    std::optional<uint32_t> xmessage;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& s : tracker.snapshot(below)) {
                if (s.acceptsSnow)
                    xmessage = s.id;
            }
            return xmessage.has_value();
        },
        generousWaitMs));

    // No event handled in between: the same list, not read again.
    tracker.snapshot(below);
    quint64 reads = tracker.reads();
    tracker.snapshot(below);
    clock.advance(0.9);
    tracker.snapshot(below);
    EXPECT_EQ(tracker.reads(), reads);
    // A second old: read again, once.
    clock.advance(0.2);
    tracker.snapshot(below);
    tracker.snapshot(below);
    EXPECT_EQ(tracker.reads(), reads + 1);

    // The server reports a move: read again at once.
    reads = tracker.reads();
    ASSERT_TRUE(DesktopDriver::xdotool(
        {QStringLiteral("windowmove"), QString::number(*xmessage), QStringLiteral("600"), QStringLiteral("300")}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            tracker.snapshot(below);
            return tracker.reads() > reads;
        },
        generousWaitMs));
}

namespace {

// A panel along the bottom of the screen, as a desktop's panel program
// would make it: a dock-type window that reserves its strip.
class Panel : public QRasterWindow
{
public:
    Panel()
    {
        setGeometry(0, 1040, 1920, 40);
        X11Display* display = processDisplay();
        const xcb_window_t id = X11Display::windowId(this);
        const xcb_atom_t dock = display->atoms().netWmWindowTypeDock;
        xcb_change_property(display->connection(), XCB_PROP_MODE_REPLACE, id, display->atoms().netWmWindowType,
                            XCB_ATOM_ATOM, 32, 1, &dock);
        const uint32_t strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919};
        xcb_change_property(display->connection(), XCB_PROP_MODE_REPLACE, id,
                            display->atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
        display->flush();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(40, 40, 60)); }
};

} // namespace

TEST(SnowDisplay, DockSnowLiesOnThePanel)
{
    ASSERT_NE(processDisplay(), nullptr);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen->geometry() != QRect(0, 0, 1920, 1080))
        GTEST_SKIP() << "expects the 1920 x 1080 test display";
    Panel panel;
    panel.show();
    SystemSnowPlatform platform(processServices(), Clock::system());
    const std::vector<Rect> screens{Rect(0, 0, 1920, 1080)};
    std::optional<Rect> found;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (found = platform.dockFrame(screens)).has_value(); }, generousWaitMs));
    EXPECT_EQ(*found, Rect(0, 0, 1920, 40));

    DockSnow dock(platform);
    dock.update(true, screens);
    ASSERT_NE(dock.window(), nullptr);
    EXPECT_TRUE(dock.window()->isOrderedIn());
    EXPECT_EQ(dock.window()->frame(), QRectF(14, 26, 1892, 38));
    EXPECT_FALSE(dock.moundOutline().isEmpty());

    // Hidden panel (an auto-hiding one unmaps): the strip goes.
    panel.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform.dockFrame(screens).has_value(); }, generousWaitMs));
    // The next read of the dock's frame takes the strip away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dock.currentFrame().has_value(); }, generousWaitMs));
    EXPECT_FALSE(dock.window()->isOrderedIn());
    dock.hide();
}

TEST(SnowDisplay, SnowCapWindowIsMappedOnlyWhileACapShows)
{
    ASSERT_NE(processDisplay(), nullptr);
    if (!Client::available())
        GTEST_SKIP() << "needs xmessage and xdotool";
    if (!processDisplay()->compositorActive())
        GTEST_SKIP() << "the snow windows are held back without a compositor";

    WindowSnowController controller(std::make_unique<SystemSnowPlatform>(processServices(), Clock::system()));
    controller.update(true, false, EffectID::snow, 1.0, false);
    ASSERT_TRUE(controller.isTimerActive());
    SnowCapWindow* caps = controller.window(0);
    ASSERT_NE(caps, nullptr);
    const WindowSnowView& view = *controller.views().front();
    // The ground's frames fall on the falling snow's: a compositor repaints
    // both in one pass rather than one after the other.
    ASSERT_NE(view.wallpaperWindow(), nullptr);
    EXPECT_EQ(view.wallpaperWindow()->layerHost().frameInterval(), WeatherRenderView::frameIntervalFor(EffectID::snow));
    // No window to cap: ordered in, not mapped, and the frames run on.
    const quint64 ticks = controller.ticks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.ticks() > ticks + 2; }, generousWaitMs));
    EXPECT_TRUE(caps->isOrderedIn());
    EXPECT_FALSE(caps->isVisible());
    EXPECT_FALSE(controller.isHeld());

    {
        Client client;
        ASSERT_TRUE(client.start(QStringLiteral("snow")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.caps().size() > 1 && caps->isExposed(); }, generousWaitMs));
        EXPECT_TRUE(caps->isVisible());
    }
    // The window gone, its cap goes, and so does the snow-cap window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caps->isVisible(); }, generousWaitMs));
    EXPECT_TRUE(caps->isOrderedIn());
    EXPECT_TRUE(controller.isTimerActive());

    controller.stopTimer();
    controller.closeWindows();
}

TEST(SnowDisplay, NoFramesWhileTheWindowsAreHeldBack)
{
    ASSERT_NE(processDisplay(), nullptr);
    WindowSnowController controller(std::make_unique<SystemSnowPlatform>(processServices(), Clock::system()));
    controller.update(true, false, EffectID::snow, 1.0, false);
    ASSERT_NE(controller.window(0), nullptr);
    if (processDisplay()->compositorActive()) {
        EXPECT_FALSE(controller.isHeld());
        EXPECT_TRUE(controller.isTimerActive());
        controller.stopTimer();
        controller.closeWindows();
        GTEST_SKIP() << "the snow windows are held back only without a compositor";
    }

    // No compositor: the snow windows are held back and no frame runs.
    EXPECT_TRUE(controller.window(0)->isHeldBack());
    EXPECT_TRUE(controller.isHeld());
    EXPECT_FALSE(controller.isTimerActive());

    // A compositor starts: the windows show and the frames run; it quits:
    // they stop again.
    auto compositor = std::make_unique<FakeCompositor>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isTimerActive(); }, 30000));
    EXPECT_FALSE(controller.isHeld());
    compositor->quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isTimerActive(); }, 30000));
    EXPECT_TRUE(controller.isHeld());
    EXPECT_TRUE(controller.window(0)->isHeldBack());

    controller.stopTimer();
    controller.closeWindows();
}

TEST(SnowDisplay, SnowCapWindowShowsOnlyItsCaps)
{
    ASSERT_NE(processDisplay(), nullptr);
    if (!processDisplay()->compositorActive())
        GTEST_SKIP() << "the snow windows are held back without a compositor";
    if (!processDisplay()->hasShapeExtension())
        GTEST_SKIP() << "needs the SHAPE extension";
    OtherClient other;
    ASSERT_TRUE(other.ok());

    SystemSnowPlatform platform(processServices(), Clock::system());
    ASSERT_FALSE(platform.screens().empty());
    const Rect frame = platform.screens().front().frame;
    const double height = frame.height();
    const qint64 screenArea = qint64(frame.width()) * qint64(frame.height());
    // Where the screen's top left corner is on the root.
    const QPoint screenOrigin =
        DesktopCoordinates::toQt(QRectF(frame.minX(), frame.minY(), frame.width(), frame.height())).topLeft().toPoint();

    // A cap on a window whose top edge is at (x, top), view coordinates.
    const auto capOn = [](uint32_t id, double x, double top, double width, double depth) {
        return SnowCap{id, {Rect(x + 24, top - 2, width - 48, depth * 6 + 4)}, depth, x, top};
    };

    // Under a compositor that blends no more of a window than its shape,
    // the window's shape is cut to its caps; under one that blends every
    // shaped window whole (mutter, told by the name of the window manager),
    // the window itself is cut down to the box round them.
    for (const bool shapesBlendedWhole : {false, true}) {
        SCOPED_TRACE(shapesBlendedWhole ? "shaped windows blended whole" : "shapes limit blending");
        std::optional<ManagerNamed> mutter;
        if (shapesBlendedWhole) {
            mutter.emplace(other, "Mutter (x11)");
            ASSERT_TRUE(QTest::qWaitFor([] { return !processServices()->stacking->shapeLimitsBlending(); },
                                        generousWaitMs));
        }
        WindowSnowView view(frame);
        SnowCapWindow window(QRectF(frame.minX(), frame.minY(), frame.width(), frame.height()), nullptr,
                             processServices());
        window.setMappedOnlyWithContent(true);
        window.setRootLayer(view.layer());
        view.setWindow(&window);
        window.orderFront();
        // The layer tree keeps the whole screen, whatever the server holds.
        EXPECT_EQ(window.frame(), QRectF(frame.minX(), frame.minY(), frame.width(), frame.height()));

        // Where a cap draws, in the screen's pixels (y down).
        const auto drawn = [&](uint32_t id) {
            const QRectF box = view.capOutline(id).boundingRect().translated(*view.capOrigin(id));
            return QRect(int(box.left()), int(height - box.bottom()), int(box.width()), int(box.height()));
        };
        const xcb_window_t id = X11Display::windowId(&window);
        ShownPart seen;
        // Waits until what the server shows of the window holds `held` and
        // none of `gone`, is no more than the cells round what is held, and
        // has the caps' pixels where they are drawn and nowhere else.
        const auto showsOnly = [&](const std::vector<QRect>& held, const std::vector<QRect>& gone) {
            return QTest::qWaitFor(
                [&] {
                    seen = shownPart(other, id, screenOrigin);
                    QRect around;
                    QRegion caps;
                    for (const QRect& rect : held) {
                        if (!seen.region.contains(rect))
                            return false;
                        around |= rect;
                        // Antialiasing and the shadow below the snow.
                        caps += rect.adjusted(-4, -4, 4, 8);
                    }
                    for (const QRect& rect : gone) {
                        if (seen.region.intersects(rect))
                            return false;
                    }
                    const int reach = 2 * ContentShape::cell;
                    if (areaOf(seen.region) > qint64(around.adjusted(-reach, -reach, reach, reach).width()) *
                                                  around.adjusted(-reach, -reach, reach, reach).height())
                        return false;
                    if (areaOf(seen.region) >= screenArea / 2)
                        return false;
                    return seen.drawnInside(caps) > 0 && seen.drawnOutside(caps) == 0;
                },
                generousWaitMs);
        };
        const auto said = [&] {
            return "shown " + std::to_string(areaOf(seen.region)) + " px in " +
                   std::to_string(seen.region.boundingRect().width()) + "x" +
                   std::to_string(seen.region.boundingRect().height()) + "+" +
                   std::to_string(seen.region.boundingRect().x()) + "+" +
                   std::to_string(seen.region.boundingRect().y());
        };

        view.apply({capOn(5, 300, 800, 500, 0.1)}, {5}, false, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isExposed(); }, generousWaitMs));
        const QRect thin = drawn(5);
        ASSERT_TRUE(showsOnly({thin}, {})) << said() << ", cap at " << thin.x() << "," << thin.y();
        // Clicks still fall through all of it.
        EXPECT_TRUE(shapeOf(other, id, XCB_SHAPE_SK_INPUT).isEmpty());

        // The cap grows.
        view.apply({capOn(5, 300, 800, 500, 1.0)}, {5}, false, 0);
        const QRect deep = drawn(5);
        ASSERT_GT(deep.height(), thin.height());
        ASSERT_TRUE(showsOnly({deep}, {})) << said();

        // Its window moves: the cap goes with it and leaves the old place.
        view.apply({capOn(5, 900, 400, 500, 1.0)}, {5}, false, 0);
        const QRect moved = drawn(5);
        ASSERT_FALSE(moved.intersects(deep));
        ASSERT_TRUE(showsOnly({moved}, {deep})) << said();

        // Another window gets a cap, and the first one goes away.
        view.apply({capOn(5, 900, 400, 500, 1.0), capOn(6, 100, 1000, 300, 0.5)}, {5, 6}, false, 0);
        const QRect other6 = drawn(6);
        ASSERT_TRUE(showsOnly({moved, other6}, {})) << said();
        view.apply({capOn(6, 100, 1000, 300, 0.5)}, {6}, false, 0);
        ASSERT_TRUE(showsOnly({other6}, {moved})) << said();

        // A cap just above a panel along the bottom: the cells round it
        // reach into the panel, which the window still leaves out.
        if (QGuiApplication::primaryScreen()->geometry() == QRect(0, 0, 1920, 1080)) {
            Panel panel;
            panel.show();
            view.apply({capOn(7, 600, 46, 400, 1.0)}, {7}, false, 0);
            const QRect low = drawn(7);
            const QRect bar(0, 1040, 1920, 40);
            ASSERT_FALSE(low.intersects(bar));
            ASSERT_LT(bar.top() - low.bottom(), ContentShape::margin + ContentShape::cell);
            ASSERT_TRUE(showsOnly({low}, {other6, bar})) << said();
        }

        // No cap left: the window is unmapped.
        view.apply({}, {}, false, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, generousWaitMs));
        view.setWindow(nullptr);
        mutter.reset();
        ASSERT_TRUE(
            QTest::qWaitFor([] { return processServices()->stacking->shapeLimitsBlending(); }, generousWaitMs));
    }
}
