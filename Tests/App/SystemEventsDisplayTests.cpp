// The system events that come from the X server, on the test display: the
// desktop's animation setting as its XSETTINGS manager publishes it.
#include "Tarvo/App/AppVisibility.h"
#include "Tarvo/App/LinuxSystemEvents.h"
#include "platform/x11/X11Display.h"
#include "support/FakeScheduler.h"
#include "support/OtherClient.h"
#include "support/Patience.h"
#include "support/ProcessDisplay.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One integer setting in the XSETTINGS wire format (little-endian).
QByteArray settingsWith(const QByteArray& name, qint32 value, quint32 serial)
{
    QByteArray bytes;
    const auto card32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xff));
    };
    bytes.append(char(0)); // LSBFirst
    bytes.append(3, char(0));
    card32(serial);
    card32(1); // settings
    bytes.append(char(0)); // integer
    bytes.append(char(0));
    bytes.append(char(name.size() & 0xff));
    bytes.append(char(name.size() >> 8));
    bytes.append(name);
    bytes.append((4 - name.size() % 4) % 4, char(0));
    card32(serial);
    card32(quint32(value));
    return bytes;
}

} // namespace

// A settings manager already running when we start: its first value is read,
// and a change it writes later reaches us as a property change.
TEST(LinuxEventsOnDisplay, AnimationSettingFollowsTheSettingsManager)
{
    X11Display* display = processDisplay();
    ASSERT_NE(display, nullptr);
    OtherClient manager;
    ASSERT_TRUE(manager.ok());
    xcb_connection_t* c = manager.connection();
    const xcb_window_t owner = manager.createOverrideRedirect();
    const xcb_atom_t selection = display->atom(QByteArrayLiteral("_XSETTINGS_S0"));
    const xcb_atom_t settings = display->atom(QByteArrayLiteral("_XSETTINGS_SETTINGS"));
    const QByteArray name = QByteArrayLiteral("Gtk/EnableAnimations");
    const auto publish = [&](qint32 value, quint32 serial) {
        const QByteArray bytes = settingsWith(name, value, serial);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, owner, settings, settings, 8, uint32_t(bytes.size()),
            bytes.constData());
        manager.sync();
    };
    publish(0, 1);
    xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
    manager.sync();

    FakeClock clock;
    FakeScheduler scheduler{clock};
    AppVisibility visibility;
    LinuxSystemEvents events{&visibility, display, scheduler};
    events.start();
    EXPECT_TRUE(events.reduceMotion());

    QSignalSpy changed(&events, &SystemEvents::accessibilityDisplayOptionsChanged);
    publish(1, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, generousWaitMs));
    EXPECT_FALSE(events.reduceMotion());
    EXPECT_EQ(changed.count(), 1);
}
