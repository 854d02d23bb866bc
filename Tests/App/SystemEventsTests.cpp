/*
 * Checks that LinuxSystemEvents turns Qt screen and application signals, AppVisibility changes and
 * flag setters into SystemEvents signals, counted with QSignalSpy. The fixture starts the events
 * before a test body runs. Screen changes are gathered over a delay on the fake scheduler, while
 * the other signals are expected at once.
 */
#include "Tarvo/App/AppVisibility.h"
#include "Tarvo/App/LinuxSystemEvents.h"
#include "platform/x11/X11Display.h"
#include "support/FakeScheduler.h"
#include "support/ProcessDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct LinuxEvents : ::testing::Test
{
    // Members are built in this order and destroyed in reverse, so whatever events is given must
    // be declared above it.
    FakeClock clock;
    FakeScheduler scheduler{clock};
    AppVisibility visibility;
    LinuxSystemEvents events{&visibility, processDisplay(), scheduler};

    void SetUp() override { events.start(); }
};

TEST_F(LinuxEvents, ScreenSignalsOfOneChangeComeOnceAfterTheLast)
{
    QSignalSpy changed(&events, &SystemEvents::screenParametersChanged);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    Q_EMIT screen->geometryChanged(QRect(0, 0, 1280, 800));
    scheduler.advance(0.06);
    Q_EMIT screen->availableGeometryChanged(QRect(0, 30, 1280, 770));
    // The second signal restarts the 0.1 s wait: 0.159 s after the first signal nothing has come,
    // and the next 0.001 s completes the wait.
    scheduler.advance(0.099);
    EXPECT_EQ(changed.count(), 0);
    scheduler.advance(0.001);
    EXPECT_EQ(changed.count(), 1);
    scheduler.advance(1.0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LinuxEvents, OwnHideAndUnhideAndBecomingActive)
{
    QSignalSpy hidden(&events, &SystemEvents::didHide);
    QSignalSpy unhidden(&events, &SystemEvents::didUnhide);
    QSignalSpy active(&events, &SystemEvents::didBecomeActive);

    QWidget settingsLike;
    settingsLike.show();
    // The no-focus flag is what keeps this window visible through hide().
    QWidget overlayLike(nullptr, Qt::Window | Qt::WindowDoesNotAcceptFocus);
    overlayLike.show();

    visibility.hide();
    visibility.hide(); // already hidden: nothing more
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(settingsLike.isVisible());
    EXPECT_TRUE(overlayLike.isVisible()); // overlays are the pause's business
    visibility.unhide();
    EXPECT_EQ(unhidden.count(), 1);
    EXPECT_TRUE(settingsLike.isVisible());

    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(active.count(), 1);
}

TEST_F(LinuxEvents, SystemFlagsAnnounceOnlyRealChanges)
{
    QSignalSpy motion(&events, &SystemEvents::accessibilityDisplayOptionsChanged);
    QSignalSpy power(&events, &SystemEvents::powerStateChanged);
    events.setReduceMotion(true);
    events.setReduceMotion(true);
    // Low power starts out false, so setting false is no change.
    events.setLowPower(false);
    EXPECT_EQ(motion.count(), 1);
    EXPECT_EQ(power.count(), 0);
    EXPECT_TRUE(events.reduceMotion());
}

} // namespace
