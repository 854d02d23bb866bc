// The X events the window layer listens to, made by a second client of the
// test display the way another program would make them: each must reach its
// signal on X11Display exactly once.
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Services.h"
#include "platform/x11/X11WindowSnapshot.h"
#include "support/CaughtWarnings.h"
#include "support/OtherClient.h"
#include "support/Patience.h"
#include "support/ProcessDisplay.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

class X11EventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        display = processDisplay();
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(other.ok());
        fenceAtom = display->atom(QByteArrayLiteral("_TARVO_EVENT_FENCE"));
        ASSERT_NE(fenceAtom, xcb_atom_t(XCB_ATOM_NONE));
    }

    // The server reports events to us in the order it made them: once a
    // property written after the requests under test is reported, every
    // event those requests caused has been through the dispatcher.
    bool fence()
    {
        QSignalSpy properties(display, &X11Display::rootPropertyChanged);
        const uint32_t value = ++fences;
        xcb_change_property(other.connection(), XCB_PROP_MODE_REPLACE, other.root(), fenceAtom, XCB_ATOM_CARDINAL,
            32, 1, &value);
        xcb_flush(other.connection());
        return QTest::qWaitFor([&] {
            return std::any_of(properties.begin(), properties.end(),
                [&](const QList<QVariant>& arguments) { return arguments.at(0).toUInt() == fenceAtom; });
        }, generousWaitMs);
    }

    // Waits until the server has carried out every request we sent so far.
    void roundTrip()
    {
        xcb_connection_t* c = display->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    // How often a signal named the window (its first argument).
    static int countFor(const QSignalSpy& spy, xcb_window_t window)
    {
        return int(std::count_if(spy.begin(), spy.end(),
            [&](const QList<QVariant>& arguments) { return arguments.at(0).toUInt() == window; }));
    }

    X11Display* display = nullptr;
    OtherClient other;
    xcb_atom_t fenceAtom = XCB_ATOM_NONE;
    uint32_t fences = 0;
};

} // namespace

TEST_F(X11EventTest, RootPropertiesArriveOnceEach)
{
    const xcb_atom_t probe = display->atom(QByteArrayLiteral("_TARVO_EVENT_PROBE"));
    ASSERT_NE(probe, xcb_atom_t(XCB_ATOM_NONE));
    QSignalSpy properties(display, &X11Display::rootPropertyChanged);
    QSignalSpy windowProperties(display, &X11Display::windowPropertyChanged);
    QSignalSpy stacking(display, &X11Display::stackingChanged);

    const uint32_t value = 42;
    xcb_change_property(other.connection(), XCB_PROP_MODE_REPLACE, other.root(), probe, XCB_ATOM_CARDINAL, 32, 1,
        &value);
    ASSERT_TRUE(fence());
    EXPECT_EQ(countFor(properties, probe), 1);
    EXPECT_EQ(countFor(windowProperties, other.root()), 0);

    // The window manager's stacking list written again as it is: a restack.
    const xcb_atom_t list = display->atoms().netClientListStacking;
    xcb_get_property_reply_t* current = xcb_get_property_reply(other.connection(),
        xcb_get_property(other.connection(), 0, other.root(), list, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    ASSERT_NE(current, nullptr);
    const auto* ids = static_cast<const uint32_t*>(xcb_get_property_value(current));
    const std::vector<uint32_t> stackingList(ids, ids + xcb_get_property_value_length(current) / 4);
    std::free(current);
    stacking.clear();
    properties.clear();
    xcb_change_property(other.connection(), XCB_PROP_MODE_REPLACE, other.root(), list, XCB_ATOM_WINDOW, 32,
        uint32_t(stackingList.size()), stackingList.data());
    ASSERT_TRUE(fence());
    // The window manager may write its list too in between: one signal per write.
    EXPECT_GE(countFor(properties, list), 1);
    EXPECT_EQ(stacking.count(), countFor(properties, list) + countFor(properties, display->atoms().netActiveWindow));
}

// Windows of other programs that the window manager does not touch: every
// change of their structure is seen through the root, once.
TEST_F(X11EventTest, OtherProgramsWindowsReportTheirStructureOnce)
{
    QSignalSpy mapped(display, &X11Display::windowMapped);
    QSignalSpy configured(display, &X11Display::windowConfigured);
    QSignalSpy unmapped(display, &X11Display::windowUnmapped);
    QSignalSpy destroyed(display, &X11Display::windowDestroyed);
    QSignalSpy properties(display, &X11Display::windowPropertyChanged);
    xcb_connection_t* c = other.connection();
    const xcb_window_t window = other.createOverrideRedirect();
    const xcb_window_t sibling = other.createOverrideRedirect();
    xcb_map_window(c, sibling);
    ASSERT_TRUE(fence());
    mapped.clear();

    xcb_map_window(c, window);
    ASSERT_TRUE(fence());
    EXPECT_EQ(countFor(mapped, window), 1);
    ASSERT_EQ(mapped.count(), 1);
    EXPECT_TRUE(mapped.at(0).at(1).toBool());

    const uint32_t moved[] = {200, 150};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, moved);
    ASSERT_TRUE(fence());
    EXPECT_EQ(countFor(configured, window), 1);

    // Made first, it lies below the sibling: raised over it.
    const uint32_t above[] = {sibling, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, above);
    ASSERT_TRUE(fence());
    EXPECT_EQ(countFor(configured, window), 2);

    // Its properties are its own business until somebody asks for them.
    const xcb_atom_t probe = display->atom(QByteArrayLiteral("_TARVO_EVENT_PROBE"));
    const uint32_t value = 7;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, probe, XCB_ATOM_CARDINAL, 32, 1, &value);
    ASSERT_TRUE(fence());
    EXPECT_EQ(countFor(properties, window), 0);
    display->selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
    // Our request must reach the server before the other client writes.
    roundTrip();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, probe, XCB_ATOM_CARDINAL, 32, 1, &value);
    ASSERT_TRUE(fence());
    EXPECT_EQ(countFor(properties, window), 1);

    xcb_unmap_window(c, window);
    ASSERT_TRUE(fence());
    EXPECT_EQ(countFor(unmapped, window), 1);

    xcb_destroy_window(c, window);
    xcb_destroy_window(c, sibling);
    ASSERT_TRUE(fence());
    EXPECT_EQ(countFor(destroyed, window), 1);
    EXPECT_EQ(countFor(destroyed, sibling), 1);
    EXPECT_EQ(countFor(mapped, window), 1);
    EXPECT_EQ(countFor(unmapped, window), 1);
}

// The window snapshot hears of another program's window through the
// dispatcher: mapped, moved and gone, each marks it out of date.
TEST_F(X11EventTest, SnapshotSeesOtherProgramsWindowsThroughTheDispatcher)
{
    X11WindowSnapshot* snapshot = processServices()->snapshot;
    ASSERT_NE(snapshot, nullptr);
    QSignalSpy changed(snapshot, &X11WindowSnapshot::changed);
    xcb_connection_t* c = other.connection();
    const xcb_window_t id = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, other.root(), 400, 300, 120, 90, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, 0, nullptr);
    const auto listed = [&] {
        const auto& clients = snapshot->current().clients;
        return std::any_of(clients.begin(), clients.end(),
            [&](const X11WindowSnapshot::Client& client) { return client.id == id && client.viewable; });
    };
    snapshot->current();
    xcb_map_window(c, id);
    xcb_flush(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0 && listed(); }, generousWaitMs));

    // A property the snapshot reads, on the client itself.
    changed.clear();
    const uint32_t shadow[4] = {4, 4, 4, 4};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, display->atoms().gtkFrameExtents, XCB_ATOM_CARDINAL, 32, 4,
        shadow);
    xcb_flush(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, generousWaitMs));

    changed.clear();
    snapshot->current();
    xcb_destroy_window(c, id);
    xcb_flush(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0 && !listed(); }, generousWaitMs));
}

// The screen saver's notice, as the extension numbers it on this server,
// is one signal each time. It comes from the other client straight to a
// window of ours (an event sent with no mask goes to the window's creator
// alone): the real saver would blank the display the other tests share.
TEST_F(X11EventTest, ScreenSaverNoticesArriveOnceEach)
{
    ASSERT_TRUE(display->selectScreenSaverEvents());
    const xcb_query_extension_reply_t* saver = xcb_get_extension_data(display->connection(), &xcb_screensaver_id);
    ASSERT_TRUE(saver && saver->present);
    const xcb_window_t ours = xcb_generate_id(display->connection());
    xcb_create_window(display->connection(), XCB_COPY_FROM_PARENT, ours, display->root(), -100, -100, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The window must exist before the other client names it.
    roundTrip();
    QSignalSpy notices(display, &X11Display::screenSaverChanged);
    for (uint8_t state : {uint8_t(XCB_SCREENSAVER_STATE_ON), uint8_t(XCB_SCREENSAVER_STATE_OFF)}) {
        xcb_screensaver_notify_event_t notice = {};
        notice.response_type = uint8_t(saver->first_event + XCB_SCREENSAVER_NOTIFY);
        notice.state = state;
        notice.root = other.root();
        notice.window = other.root();
        xcb_send_event(other.connection(), 0, ours, 0, reinterpret_cast<const char*>(&notice));
    }
    ASSERT_TRUE(fence());
    EXPECT_EQ(notices.count(), 2);
    xcb_destroy_window(display->connection(), ours);
    display->flush();
}

TEST_F(X11EventTest, ServerErrorsAreLoggedWithTheirRequest)
{
    CaughtWarnings warnings(CaughtWarnings::inCategory("tarvo.x11"));
    // FreePixmap (request 54) of a pixmap nobody made: BadPixmap (4).
    xcb_connection_t* c = display->connection();
    xcb_free_pixmap(c, xcb_generate_id(c));
    display->flush();
    roundTrip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warnings.seen().isEmpty(); }, generousWaitMs));
    EXPECT_TRUE(warnings.seen().first().startsWith(QStringLiteral("X11 error 4 for request 54.0 ")))
        << warnings.seen().first().toStdString();
}

TEST_F(X11EventTest, OwnRestackRequestsComingBackAreNotUnhandled)
{
    QWindow window;
    window.setGeometry(10, 10, 40, 40);
    window.show();
    const xcb_window_t id = X11Display::windowId(&window);
    CaughtWarnings warnings([](QtMsgType, const QMessageLogContext&, const QString& message) {
        return message.contains(QLatin1String("Unhandled client message"))
            && message.contains(QLatin1String("_NET_RESTACK_WINDOW"));
    });
    // The request reaches the window manager and, through the root's
    // substructure events, this connection too.
    display->sendToRoot(id, display->atoms().netRestackWindow, {2, 0, 0, 0, 0});
    display->flush();
    roundTrip();
    ASSERT_TRUE(fence());
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(QLatin1Char('\n')).toStdString();
}
