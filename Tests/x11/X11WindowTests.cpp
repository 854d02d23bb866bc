// The window layer on the test display (Xvfb + openbox, with or without
// picom): stacking read back from the X server, clicks through input-
// transparent surfaces and input shapes, the pointer, batched reads and the
// shared window snapshot.
#include "ProbeWindow.h"

#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Services.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11InputShape.h"
#include "platform/x11/X11PanelClip.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11PropertyBatch.h"
#include "platform/x11/X11Stacking.h"
#include "platform/x11/X11WindowSnapshot.h"
#include "support/DesktopDriver.h"
#include "support/OtherClient.h"
#include "support/Patience.h"
#include "support/ServerStacking.h"
#include "support/ProcessDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <string>

#include <xcb/shape.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

class X11WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        display = processDisplay();
        ASSERT_NE(display, nullptr);
        stacking = processServices()->stacking;
        ASSERT_NE(stacking, nullptr);
    }

    // A surface at a level: the band decides how it is realised.
    std::unique_ptr<ProbeWindow> surface(int level, QRect geometry, QColor colour, bool clickThrough = true)
    {
        auto window = std::make_unique<ProbeWindow>(colour);
        window->setGeometry(geometry);
        if (clickThrough)
            window->setFlags(window->flags() | Qt::WindowTransparentForInput);
        stacking->manage(window.get(), level);
        return window;
    }

    std::unique_ptr<ProbeWindow> ordinaryWindow(QRect geometry, const QString& title)
    {
        auto window = std::make_unique<ProbeWindow>(QColor(60, 160, 60));
        window->setTitle(title);
        window->setGeometry(geometry);
        return window;
    }

    static xcb_window_t id(QWindow* window) { return X11Display::windowId(window); }

    X11Property rootProperty(xcb_atom_t atom)
    {
        X11PropertyBatch batch(display->connection());
        const int index = batch.add(display->root(), atom);
        batch.run();
        return batch.at(index);
    }

    bool isManagedByWindowManager(QWindow* window)
    {
        return rootProperty(display->atoms().netClientListStacking).contains32(id(window));
    }

    bool overrideRedirect(QWindow* window)
    {
        xcb_connection_t* c = display->connection();
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id(window)), nullptr);
        const bool result = reply && reply->override_redirect;
        std::free(reply);
        return result;
    }

    X11Display* display = nullptr;
    X11Stacking* stacking = nullptr;
};

const QRect fullScreen(0, 0, 1920, 1080);

} // namespace

TEST_F(X11WindowTest, LevelsStackAroundOrdinaryWindowsAndHoldThere)
{
    auto scene = surface(WindowLevel::desktop() + 1, fullScreen, QColor(20, 30, 90));
    scene->setTitle(QStringLiteral("Tarvo Scene"));
    auto ground = surface(WindowLevel::desktopIcon() - 1, QRect(0, 900, 1920, 180), QColor(240, 240, 255));
    auto dockSnow = surface(WindowLevel::dock() + 1, QRect(600, 1000, 700, 38), QColor(250, 250, 250));
    auto weather = surface(WindowLevel::floating(), fullScreen, QColor(200, 200, 255));
    scene->show();
    ground->show();
    dockSnow->show();
    weather->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isManagedByWindowManager(scene.get()); }, generousWaitMs));

    // The ordinary window maps last, on top of everything the window manager
    // knows of; the in-front surfaces must come back over it.
    auto ordinary = ordinaryWindow(QRect(300, 300, 500, 350), QStringLiteral("Ordinary"));
    ordinary->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ordinary.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isManagedByWindowManager(ordinary.get()); }, generousWaitMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ServerStacking::inOrder({scene.get(), ground.get(), ordinary.get(), weather.get(), dockSnow.get()}); },
        generousWaitMs));

    // Activating (and so raising) the ordinary window changes nothing.
    QSignalSpy restacked(stacking, &X11Stacking::restacked);
    ASSERT_TRUE(DesktopDriver::xdotool({QStringLiteral("windowactivate"), QString::number(id(ordinary.get()))}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rootProperty(display->atoms().netActiveWindow).value32() == id(ordinary.get()); }, generousWaitMs));
    restacked.wait(1000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ServerStacking::inOrder({scene.get(), ground.get(), ordinary.get(), weather.get(), dockSnow.get()}); },
        generousWaitMs));

    // The weather confined to the desktop: same window, now between the
    // scene and the ground snow, behind the ordinary window.
    const xcb_window_t weatherId = id(weather.get());
    stacking->setLevel(weather.get(), WindowLevel::desktop() + 2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ServerStacking::inOrder({scene.get(), weather.get(), ground.get(), ordinary.get(), dockSnow.get()}); },
        generousWaitMs));
    EXPECT_EQ(id(weather.get()), weatherId);
    EXPECT_TRUE(overrideRedirect(weather.get()));

    // And back in front.
    stacking->setLevel(weather.get(), WindowLevel::floating());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ServerStacking::inOrder({scene.get(), ground.get(), ordinary.get(), weather.get(), dockSnow.get()}); },
        generousWaitMs));
}

TEST_F(X11WindowTest, SurfacesAreStickyOutOfTaskbarAndNeverFocused)
{
    auto ordinary = ordinaryWindow(QRect(200, 200, 400, 300), QStringLiteral("Focused"));
    ordinary->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ordinary.get(), generousWaitMs));
    ASSERT_TRUE(DesktopDriver::xdotool({QStringLiteral("windowactivate"), QString::number(id(ordinary.get()))}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rootProperty(display->atoms().netActiveWindow).value32() == id(ordinary.get()); }, generousWaitMs));

    auto scene = surface(WindowLevel::desktop() + 1, fullScreen, QColor(20, 30, 90));
    scene->setTitle(QStringLiteral("Tarvo Scene"));
    auto weather = surface(WindowLevel::floating(), fullScreen, QColor(200, 200, 255));
    weather->setTitle(QStringLiteral("Tarvo Weather"));
    scene->show();
    weather->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(weather.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isManagedByWindowManager(scene.get()); }, generousWaitMs));

    const X11Atoms& atoms = display->atoms();
    X11PropertyBatch batch(display->connection());
    const int sceneType = batch.add(id(scene.get()), atoms.netWmWindowType);
    const int sceneState = batch.add(id(scene.get()), atoms.netWmState);
    const int sceneDesktop = batch.add(id(scene.get()), atoms.netWmDesktop);
    const int sceneName = batch.add(id(scene.get()), atoms.netWmName);
    const int weatherState = batch.add(id(weather.get()), atoms.netWmState);
    const int weatherName = batch.add(id(weather.get()), atoms.netWmName);
    batch.run();

    EXPECT_EQ(batch.at(sceneType).values32(), std::vector<uint32_t>{atoms.netWmWindowTypeDesktop});
    for (int state : {sceneState, weatherState}) {
        EXPECT_TRUE(batch.at(state).contains32(atoms.netWmStateSkipTaskbar));
        EXPECT_TRUE(batch.at(state).contains32(atoms.netWmStateSkipPager));
    }
    // openbox keeps desktop windows on every workspace itself and says so
    // with the desktop number; either form makes the scene sticky.
    EXPECT_TRUE(batch.at(sceneState).contains32(atoms.netWmStateSticky)
        || batch.at(sceneDesktop).value32() == 0xFFFFFFFF);
    EXPECT_EQ(batch.at(sceneName).text(), QStringLiteral("Tarvo Scene"));
    EXPECT_EQ(batch.at(weatherName).text(), QStringLiteral("Tarvo Weather"));
    EXPECT_TRUE(overrideRedirect(weather.get()));
    EXPECT_FALSE(overrideRedirect(scene.get()));

    // Showing them took the focus from nobody.
    ASSERT_TRUE(ServerStacking::windowManagerCaughtUp());
    EXPECT_EQ(rootProperty(atoms.netActiveWindow).value32(), id(ordinary.get()));
}

TEST_F(X11WindowTest, SceneCoversADesktopProgramsWindow)
{
    // A desktop program (icons on the desktop) maps its own desktop-type
    // window after our scene: the scene must go above it, and the surfaces
    // behind the user's windows above both.
    auto scene = surface(WindowLevel::desktop() + 1, fullScreen, QColor(20, 30, 90));
    auto ground = surface(WindowLevel::desktopIcon() - 1, QRect(0, 900, 1920, 180), Qt::white);
    scene->show();
    ground->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isManagedByWindowManager(scene.get()); }, generousWaitMs));

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t icons = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, icons, display->root(), 0, 0, 1920, 1080, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t desktopType = display->atoms().netWmWindowTypeDesktop;
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, icons, display->atoms().netWmWindowType, XCB_ATOM_ATOM, 32, 1,
        &desktopType);
    xcb_map_window(other, icons);
    xcb_flush(other);

    const auto iconsBelow = [&](QWindow* window) {
        const std::vector<xcb_window_t> children = stacking->rootStacking();
        const auto at = [&](xcb_window_t w) {
            return int(std::find(children.begin(), children.end(), stacking->topLevelAncestor(w)) - children.begin());
        };
        return at(icons) < int(children.size()) && at(icons) < at(id(window));
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return iconsBelow(scene.get()) && ServerStacking::inOrder({scene.get(), ground.get()}); }, generousWaitMs));

    // The program raises its window again at once, as a desktop shell does
    // when it comes up on another monitor, and then nothing more happens:
    // the scene still goes back above it. A shell on a loaded machine does
    // that again and again while it settles its desktops, more times than
    // the quick repeats of our request: the scene still ends above it.
    const uint32_t raise[] = {XCB_STACK_MODE_ABOVE};
    for (int time = 1; time <= 7; ++time) {
        SCOPED_TRACE("raised " + std::to_string(time) + " times");
        xcb_configure_window(other, icons, XCB_CONFIG_WINDOW_STACK_MODE, raise);
        xcb_flush(other);
        // Seen above the scene for a moment (not asserted: a slow machine may
        // take longer than the window manager's pause between our requests).
        (void)QTest::qWaitFor([&] { return !iconsBelow(scene.get()); }, 3000);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return iconsBelow(scene.get()) && ServerStacking::inOrder({scene.get(), ground.get()}); },
            generousWaitMs));
    }
    xcb_disconnect(other);
}

TEST_F(X11WindowTest, InFrontLevelsKeepTheirOrder)
{
    auto dockSnow = surface(WindowLevel::dock() + 1, QRect(600, 1000, 700, 38), Qt::white);
    auto snowCaps = surface(WindowLevel::floating(), fullScreen, QColor(200, 200, 255));
    // Shown in the wrong order on purpose.
    dockSnow->show();
    snowCaps->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(snowCaps.get(), generousWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerStacking::inOrder({snowCaps.get(), dockSnow.get()}); }, generousWaitMs));

    stacking->setLevel(snowCaps.get(), WindowLevel::dock() + 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerStacking::inOrder({dockSnow.get(), snowCaps.get()}); }, generousWaitMs));
}

// Effects in front of the windows stay under a panel; the snow on the panel
// lies over it.
TEST_F(X11WindowTest, InFrontEffectsStayUnderPanels)
{
    auto window = ordinaryWindow(QRect(100, 100, 500, 400), QStringLiteral("Under the panel"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), generousWaitMs));
    auto panel = std::make_unique<ProbeWindow>(QColor(40, 40, 40));
    panel->setFlags(Qt::Window | Qt::FramelessWindowHint);
    panel->setGeometry(QRect(0, 1040, 1920, 40));
    const xcb_atom_t dockType = display->atoms().netWmWindowTypeDock;
    xcb_change_property(display->connection(), XCB_PROP_MODE_REPLACE, id(panel.get()),
        display->atoms().netWmWindowType, XCB_ATOM_ATOM, 32, 1, &dockType);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::inOrder({window.get(), panel.get()}); }, generousWaitMs));

    auto dockSnow = surface(WindowLevel::dock() + 1, QRect(600, 1010, 700, 38), Qt::white);
    auto snowCaps = surface(WindowLevel::floating(), fullScreen, QColor(200, 200, 255));
    dockSnow->show();
    snowCaps->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(snowCaps.get(), generousWaitMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ServerStacking::inOrder({window.get(), snowCaps.get(), panel.get(), dockSnow.get()}); },
        generousWaitMs));

    // Raised, the window goes back under the effects.
    window->raise();
    window->requestActivate();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ServerStacking::inOrder({window.get(), snowCaps.get(), panel.get(), dockSnow.get()}); },
        generousWaitMs));
}

// i3 keeps its bar out of the client lists and puts it in a frame of its
// own that is override-redirect: the bar is still a panel, and the effects
// in front stay under it.
TEST_F(X11WindowTest, InFrontEffectsStayUnderABarTheManagerDoesNotList)
{
    auto window = ordinaryWindow(QRect(100, 100, 500, 400), QStringLiteral("Under the bar"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isManagedByWindowManager(window.get()); }, generousWaitMs));

    OtherClient bar;
    ASSERT_TRUE(bar.ok());
    const xcb_window_t frame = bar.createOverrideRedirect(XCB_WINDOW_NONE, 0, 1059, 1920, 21);
    const xcb_window_t dock = bar.createOverrideRedirect(frame, 0, 0, 1920, 21);
    const xcb_atom_t dockType = display->atoms().netWmWindowTypeDock;
    xcb_change_property(bar.connection(), XCB_PROP_MODE_REPLACE, dock, display->atoms().netWmWindowType, XCB_ATOM_ATOM,
        32, 1, &dockType);
    xcb_map_window(bar.connection(), dock);
    xcb_map_window(bar.connection(), frame);
    bar.sync();

    auto dockSnow = surface(WindowLevel::dock() + 1, QRect(600, 1030, 700, 38), Qt::white);
    auto snowCaps = surface(WindowLevel::floating(), fullScreen, QColor(200, 200, 255));
    dockSnow->show();
    snowCaps->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(snowCaps.get(), generousWaitMs));
    const auto inOrder = [&] {
        const std::vector<xcb_window_t> children = stacking->rootStacking();
        std::vector<long> at;
        for (xcb_window_t w : {stacking->topLevelAncestor(id(window.get())), id(snowCaps.get()), frame,
                 id(dockSnow.get())})
            at.push_back(std::find(children.begin(), children.end(), w) - children.begin());
        return std::is_sorted(at.begin(), at.end()) && std::adjacent_find(at.begin(), at.end()) == at.end()
            && at.back() < long(children.size());
    };
    EXPECT_TRUE(QTest::qWaitFor(inOrder, generousWaitMs));

    // The bar raised over everything: at the next pass the effects stay
    // under it and the snow on it goes back over it.
    const uint32_t top[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(bar.connection(), frame, XCB_CONFIG_WINDOW_STACK_MODE, top);
    bar.sync();
    stacking->restackNow();
    EXPECT_TRUE(QTest::qWaitFor(inOrder, generousWaitMs));
}

TEST_F(X11WindowTest, ClicksPassThroughAnInFrontSurface)
{
    auto below = ordinaryWindow(QRect(300, 300, 500, 350), QStringLiteral("Below"));
    below->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(below.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isManagedByWindowManager(below.get()); }, generousWaitMs));

    auto overlay = surface(WindowLevel::floating(), fullScreen, QColor(255, 255, 255, 40));
    overlay->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::inOrder({below.get(), overlay.get()}); }, generousWaitMs));

    const QPoint inside = below->geometry().center();
    ASSERT_TRUE(DesktopDriver::clickAt(inside));
    EXPECT_TRUE(QTest::qWaitFor([&] { return below->presses == 1; }, generousWaitMs));
    EXPECT_EQ(overlay->presses, 0);
    EXPECT_EQ(below->lastPress.toPoint(), inside - below->geometry().topLeft());
}

TEST_F(X11WindowTest, InputShapeTakesClicksOnItAndPassesTheRest)
{
    const QRect area(400, 300, 600, 400);
    auto below = ordinaryWindow(area, QStringLiteral("Below"));
    below->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(below.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isManagedByWindowManager(below.get()); }, generousWaitMs));

    // A toy panel in front: takes clicks only on its left 200 px.
    auto panel = surface(WindowLevel::floating(), area, QColor(255, 200, 120), false);
    const QRegion hit(0, 0, 200, 400);
    X11InputShape::setRegion(display, panel.get(), hit);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::inOrder({below.get(), panel.get()}); }, generousWaitMs));
    EXPECT_EQ(X11InputShape::nativeRegion(display, id(panel.get())), hit);

    ASSERT_TRUE(DesktopDriver::clickAt(area.topLeft() + QPoint(100, 200)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->presses == 1; }, generousWaitMs));
    EXPECT_EQ(below->presses, 0);

    ASSERT_TRUE(DesktopDriver::clickAt(area.topLeft() + QPoint(450, 200)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return below->presses == 1; }, generousWaitMs));
    EXPECT_EQ(panel->presses, 1);

    // An empty shape lets everything through.
    X11InputShape::setRegion(display, panel.get(), QRegion());
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11InputShape::nativeRegion(display, id(panel.get())).isEmpty(); }, generousWaitMs));
    ASSERT_TRUE(DesktopDriver::clickAt(area.topLeft() + QPoint(100, 200)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return below->presses == 2; }, generousWaitMs));
    EXPECT_EQ(panel->presses, 1);
}

// A compositor may drop a shape change that comes between a window's map and
// its own handling of it (picom does, and then keeps drawing the window from
// what it had): each time the window is mapped, its shape is sent again a
// moment later, as it is.
TEST_F(X11WindowTest, AShapedWindowSendsItsShapeAgainAfterEachMap)
{
    auto window = surface(WindowLevel::floating(), QRect(200, 200, 300, 200), Qt::white);
    auto* clip = new X11PanelClip(window.get(), display, nullptr);
    const QRegion own(QRect(0, 0, 100, 50));
    clip->setOwnShape(own);
    clip->applyNow();

    OtherClient watcher;
    xcb_connection_t* c = watcher.connection();
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    ASSERT_TRUE(shape && shape->present);
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, id(window.get()), XCB_CW_EVENT_MASK, &structure);
    xcb_shape_select_input(c, id(window.get()), 1);
    watcher.sync();

    // Whether the shape came again after the last map, with the window's
    // own extents.
    bool mapped = false;
    bool shapedAfterMap = false;
    QRect extents;
    const auto read = [&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                mapped = true;
                shapedAfterMap = false;
            } else if (type == XCB_UNMAP_NOTIFY) {
                mapped = false;
            } else if (type == shape->first_event + XCB_SHAPE_NOTIFY && mapped) {
                const auto* notify = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
                if (notify->shape_kind == XCB_SHAPE_SK_BOUNDING) {
                    shapedAfterMap = true;
                    extents = QRect(notify->extents_x, notify->extents_y, notify->extents_width,
                                    notify->extents_height);
                }
            }
            std::free(event);
        }
        return shapedAfterMap;
    };

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return read(); }, generousWaitMs));
        EXPECT_EQ(extents, own.boundingRect());
        window->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { read(); return !mapped; }, generousWaitMs));
    }
}

TEST_F(X11WindowTest, PointerPositionAndButtonsComeFromTheServer)
{
    ASSERT_TRUE(DesktopDriver::moveTo(QPoint(123, 456)));
    std::optional<X11PointerState> state = X11Pointer::query(display);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->rootPixels, QPoint(123, 456));
    EXPECT_EQ(state->position, QPointF(123, 1080 - 456));
    EXPECT_FALSE(state->leftButton);

    ASSERT_TRUE(DesktopDriver::press());
    state = X11Pointer::query(display);
    ASSERT_TRUE(DesktopDriver::release());
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->leftButton);
    EXPECT_FALSE(state->rightButton);
}

TEST_F(X11WindowTest, OneSnapshotOfTheWindowsReadOncePerChange)
{
    X11WindowSnapshot* snapshot = processServices()->snapshot;
    ASSERT_NE(snapshot, nullptr);
    auto window = ordinaryWindow(QRect(300, 200, 400, 250), QStringLiteral("Snapshot probe"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto find = [&]() -> std::optional<X11WindowSnapshot::Client> {
        for (const X11WindowSnapshot::Client& client : snapshot->current().clients) {
            if (client.id == id(window.get()) && client.viewable && client.frame)
                return client;
        }
        return std::nullopt;
    };
    std::optional<X11WindowSnapshot::Client> client;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (client = find()).has_value(); }, generousWaitMs));

    // The test display's manager reparents into a frame of its own and
    // gives its extents: the frame holds the client, title bar included.
    const auto& children = snapshot->current().rootChildren;
    EXPECT_TRUE(std::any_of(children.begin(), children.end(),
        [&](const X11WindowSnapshot::RootChild& child) { return child.id == client->holder; }));
    EXPECT_NE(client->holder, client->id);
    EXPECT_TRUE(client->frame->contains(*client->client));
    EXPECT_GT(client->frame->height(), client->client->height());
    EXPECT_EQ(client->visible, client->client);

    // Nothing changed: asking again reads nothing.
    const quint64 reads = snapshot->reads();
    snapshot->current();
    snapshot->current();
    EXPECT_EQ(snapshot->reads(), reads);

    // A client-side decorated window's shadow is no part of it: the change
    // is seen, read once, and trimmed.
    QSignalSpy changed(snapshot, &X11WindowSnapshot::changed);
    const uint32_t shadow[4] = {10, 12, 8, 14};
    xcb_change_property(display->connection(), XCB_PROP_MODE_REPLACE, id(window.get()), display->atoms().gtkFrameExtents,
        XCB_ATOM_CARDINAL, 32, 4, shadow);
    display->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, generousWaitMs));
    const quint64 before = snapshot->reads();
    client = find();
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(snapshot->reads(), before + 1);
    snapshot->current();
    EXPECT_EQ(snapshot->reads(), before + 1);
    const Rect& c = *client->client;
    const Rect trimmed(c.minX() + 10, c.minY() + 8, c.width() - 22, c.height() - 22);
    EXPECT_EQ(client->visible, trimmed);
    EXPECT_EQ(client->frame, trimmed);
}

// i3 leaves a window that went full-screen before its map out of its client
// lists though it has the focus: the active window still counts, on top.
TEST_F(X11WindowTest, ActiveWindowMissingFromTheClientListsCountsAsTopmost)
{
    X11WindowSnapshot* snapshot = processServices()->snapshot;
    ASSERT_NE(snapshot, nullptr);
    auto window = ordinaryWindow(QRect(200, 150, 300, 200), QStringLiteral("Unlisted probe"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const xcb_window_t probe = id(window.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return isManagedByWindowManager(window.get()); }, 30000));

    xcb_connection_t* c = display->connection();
    const X11Atoms& atoms = display->atoms();
    // Lists without the window and the window active, as i3 leaves them.
    const auto writeLists = [&] {
        for (xcb_atom_t list : {atoms.netClientListStacking, atoms.netClientList}) {
            std::vector<uint32_t> ids = rootProperty(list).values32();
            std::erase(ids, probe);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, display->root(), list, XCB_ATOM_WINDOW, 32,
                uint32_t(ids.size()), ids.data());
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, display->root(), atoms.netActiveWindow, XCB_ATOM_WINDOW, 32, 1,
            &probe);
        display->flush();
    };
    const auto topmost = [&] {
        snapshot->invalidate();
        const auto& clients = snapshot->current().clients;
        return !clients.empty() && clients.back().id == probe && clients.back().viewable;
    };
    const auto unlisted = [&] { return !rootProperty(atoms.netClientList).contains32(probe); };
    // The window manager may write its lists again in between: try until
    // the lists stay as written for the read.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        writeLists();
        return topmost() && unlisted();
    }, 30000));
    // Nothing listed twice once the manager lists it again.
    window->hide();
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isManagedByWindowManager(window.get()); }, 30000));
    snapshot->invalidate();
    const auto& clients = snapshot->current().clients;
    EXPECT_EQ(std::count_if(clients.begin(), clients.end(), [&](const auto& client) { return client.id == probe; }), 1);
}
