/*
 * Drives an AppModel through a harness of fakes and checks when settings, system events and
 * start-up steps reach the overlay, snow, visitors, sound, windows and forecast. A test changes
 * settings or emits a system signal, moves the fake scheduler forward by hand, then reads the
 * counters and last state kept by the fakes, or the journal in which they note their calls in
 * order. Time passes in the scheduler without waiting, so a deadline can be checked one
 * millisecond before and exactly when it falls due. The wall clock is a separate fake, used where
 * the age of something matters. Two fixtures set the starting point: one with a model that is made
 * but not started, one with the desktop already built and the journal emptied. The bug-report test
 * is the exception, as it starts a real process and waits in real time.
 */
#include "App/Fakes.h"

#include "Tarvo/App/MailLink.h"
#include "Tarvo/Model/AppConfig.h"
#include "support/CaughtWarnings.h"
#include "support/Patience.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Stands in front of the switches as the program's own name, the place argument zero has on a
// command line; the cases append their switches to it.
const QString kExe = QStringLiteral("/usr/bin/tarvo");

// The usual starting record: everything at its default except that onboarding is done, so a start
// does not open the onboarding window unless a switch forces it.
SettingsData onboarded()
{
    SettingsData d;
    d.hasOnboarded = true;
    return d;
}

// Debounce -------------------------------------------------------------------

struct ApplyPipeline : ::testing::Test
{
    ModelHarness h;
    // The model is made here but not started, so the overlay's apply count begins at zero and a
    // test that needs start-up behaviour has to call start() itself.
    void SetUp() override { h.make(onboarded()); }
};

TEST_F(ApplyPipeline, BurstOfChangesAppliesOnce70msAfterTheLast)
{
    // The first change falls due at 70 ms, but the second comes at 30 ms and moves the deadline to
    // 100 ms. The steps below therefore stop at 99 ms, with nothing applied, and at 100 ms, with
    // one apply.
    h.change([](SettingsData& d) { d.intensity = 0.3; });
    h.scheduler.advance(0.03);
    h.change([](SettingsData& d) { d.intensity = 0.4; });
    h.scheduler.advance(0.069);
    EXPECT_EQ(h.overlay->applies, 0);
    h.scheduler.advance(0.001);
    EXPECT_EQ(h.overlay->applies, 1);
    // The last value of the burst must win: 0.4 gives (0.32 + 0.55) * 0.55 = 0.4785, while the
    // earlier 0.3 would give 0.4345, far outside the tolerance.
    EXPECT_NEAR(h.overlay->last.intensity, (0.4 * 0.8 + 0.55) * 0.55, 1e-9);
    // A further second shows that the first change left no timer of its own behind.
    h.scheduler.advance(1.0);
    EXPECT_EQ(h.overlay->applies, 1);
}

TEST_F(ApplyPipeline, ImmediateApplyCancelsThePendingOneAndALaterChangeStillApplies)
{
    h.change([](SettingsData& d) { d.volume = 0.2; });
    h.scheduler.advance(0.03);
    // Comes at 30 ms, while the delayed apply is still due at 70 ms. The next step goes on to 130
    // ms, past that moment, so a timer that had survived would show as a second apply.
    h.model->applyAll(true);
    EXPECT_EQ(h.overlay->applies, 1);
    h.scheduler.advance(0.1);
    EXPECT_EQ(h.overlay->applies, 1); // the pending one was cancelled
    // Cancelling must drop the one pending apply without switching the delay off: this change gets
    // a fresh 70 ms of its own.
    h.change([](SettingsData& d) { d.volume = 0.3; });
    h.scheduler.advance(0.07);
    EXPECT_EQ(h.overlay->applies, 2);
    EXPECT_DOUBLE_EQ(h.sound->volume, 0.3);
}

TEST_F(ApplyPipeline, LoginItemFollowsTheWishOnEveryChange)
{
    h.change([](SettingsData& d) { d.launchAtLogin = true; });
    // No time has been advanced since the change, so the login item is handled with the change
    // itself and does not wait for the 70 ms apply.
    EXPECT_EQ(h.loginItem.sets, 1);
    EXPECT_TRUE(h.loginItem.enabled);
    h.change([](SettingsData& d) { d.volume = 0.1; });
    EXPECT_EQ(h.loginItem.sets, 1); // in step: left alone

    // A registration that does not take is tried again with the next change,
    // and said once: one line on standard error, and the model's login-item
    // error for the General pane, for as long as it lasts.
    CaughtWarnings said(CaughtWarnings::inCategory("tarvo.settings"));
    QSignalSpy errorChanges(h.model.get(), &AppModel::loginItemErrorChanged);
    // Puts the system out of step with the stored wish, which is still on, and makes further
    // registrations fail. Unrelated volume changes are then enough to trigger new attempts.
    h.loginItem.enabled = false;
    h.loginItem.registers = false;
    h.change([](SettingsData& d) { d.volume = 0.2; });
    h.change([](SettingsData& d) { d.volume = 0.3; });
    // One successful call from the start of the test plus one failed attempt for each of the two
    // volume changes.
    EXPECT_EQ(h.loginItem.sets, 3);
    const QString failure = QStringLiteral("Launch at login could not be switched on: ") + h.loginItem.failure;
    EXPECT_EQ(h.model->loginItemError(), failure);
    EXPECT_EQ(said.seen(), QStringList{failure});
    // Both attempts failed with the same text, so the second one neither signals again nor writes
    // another line.
    EXPECT_EQ(errorChanges.count(), 1);
    EXPECT_TRUE(h.settings->data().launchAtLogin); // the wish is kept

    // Once it takes, the failure is gone; a new one is said again.
    h.loginItem.registers = true;
    h.change([](SettingsData& d) { d.volume = 0.4; });
    EXPECT_TRUE(h.loginItem.enabled);
    EXPECT_FALSE(h.model->loginItemError());
    h.loginItem.registers = false;
    // The login item is registered at this point, so the failure now concerns switching it off,
    // and the message has to name that direction.
    h.change([](SettingsData& d) { d.launchAtLogin = false; });
    EXPECT_EQ(h.model->loginItemError(),
              QStringLiteral("Launch at login could not be switched off: ") + h.loginItem.failure);
    EXPECT_EQ(said.seen().size(), 2);
    // The error was set, cleared and set again, which makes three signals. The clearing is not
    // written to standard error, so the lines seen number just two.
    EXPECT_EQ(errorChanges.count(), 3);
}

TEST_F(ApplyPipeline, OneApplyPushesEverythingInOrder)
{
    h.change([](SettingsData& d) {
        d.scene = SceneID::mistyLake;
        d.windowAvalanche = true;
        d.showSled = false;
        d.vignetteWarmth = 0.25;
    });
    // take() hands over the entries and empties the journal, so the comparison below starts with
    // the calls of the immediate apply and not with what the change itself caused.
    h.journal.take();
    h.model->applyAll(true);
    // The whole list is compared, so an added, missing or repeated call fails just as a wrong
    // order does. Anyone adding a step to the apply has to place it here too.
    EXPECT_EQ(h.journal.take(), (QStringList{
                                    QStringLiteral("overlay.apply"),
                                    QStringLiteral("yeti.update(1,0)"),
                                    QStringLiteral("santa.update(1,0)"),
                                    QStringLiteral("stars.update(1,0)"),
                                    QStringLiteral("snow.avalanche"),
                                    QStringLiteral("snow.toys"),
                                    QStringLiteral("snow.update"),
                                    QStringLiteral("sound.setEnabled"),
                                    QStringLiteral("sound.setVolume"),
                                    QStringLiteral("sound.update"),
                                }));
    EXPECT_EQ(h.overlay->last.scene, SceneID::mistyLake);
    EXPECT_DOUBLE_EQ(h.overlay->last.wind, 2.0);
    EXPECT_DOUBLE_EQ(h.overlay->last.vignetteWarmth, 0.25);
    EXPECT_TRUE(h.overlay->last.enabled);
    EXPECT_TRUE(h.snow->avalanche);
    // The second slot belongs to the sled, the one toy switched off above; the other three keep
    // their default. The order of the slots is part of what is checked.
    EXPECT_EQ(h.snow->toys, (std::array<bool, 4>{true, false, true, true}));
    EXPECT_TRUE(h.snow->enabled);
    EXPECT_EQ(h.snow->effect, EffectID::snow);
    EXPECT_EQ(h.sound->scene, SceneID::mistyLake);
}

TEST_F(ApplyPipeline, DesktopOffTurnsVisualsOffButNotTheSound)
{
    // Switching the desktop off is passed on as a disabled state to the overlay, the three
    // visitors and the snow. They still get their update, which is how they learn that they have
    // to go.
    h.change([](SettingsData& d) { d.desktopEnabled = false; });
    h.model->applyAll(true);
    EXPECT_FALSE(h.model->isDesktopVisible());
    EXPECT_FALSE(h.overlay->last.enabled);
    EXPECT_FALSE(h.yeti->enabled);
    EXPECT_FALSE(h.santa->enabled);
    EXPECT_FALSE(h.stars->enabled);
    EXPECT_FALSE(h.snow->enabled);
    EXPECT_TRUE(h.sound->enabled);
}

TEST_F(ApplyPipeline, SystemReduceMotionAndPowerSavingReachEveryone)
{
    h.model->start();
    // Started without arguments: the settings window first, then the desktop.
    h.scheduler.advance((AppModel::settingsDelayMs + AppModel::desktopAfterFirstWindowMs) / 1000.0);
    // No time is advanced between the system's change and the checks, so these events must apply
    // at once and not through the 70 ms delay.
    h.system.setReduceMotion(true);
    EXPECT_TRUE(h.overlay->last.reduceMotion);
    EXPECT_TRUE(h.yeti->reduceMotion);
    EXPECT_TRUE(h.snow->reduceMotion);
    h.system.setReduceMotion(false);
    EXPECT_FALSE(h.overlay->last.reduceMotion);
    // Reduce motion was switched off again just before, so the flag seen here can come from power
    // saving alone: either of the two is enough to set it.
    h.system.setLowPower(true);
    EXPECT_TRUE(h.overlay->last.reduceMotion);
}

TEST_F(ApplyPipeline, NightPreviewRunsThirtySecondsAndOnlyItsOwnExpiryEndsIt)
{
    // The timeline of this test: the first preview starts at 0 s and would expire at 30 s, it is
    // stopped at 10 s, and the second starts at 15 s and expires at 45 s. An expiry has to know
    // which preview it belongs to, or the one at 30 s would cut the second short after 15 s.
    h.model->toggleNightPreview();
    EXPECT_TRUE(h.model->isNightPreviewActive());
    EXPECT_DOUBLE_EQ(h.overlay->last.nightAmount, 1.0);

    // Stop and start again within 30 s: the first expiry leaves the second alone.
    h.scheduler.advance(10.0);
    h.model->toggleNightPreview();
    EXPECT_FALSE(h.model->isNightPreviewActive());
    EXPECT_DOUBLE_EQ(h.overlay->last.nightAmount, 0.0);
    h.scheduler.advance(5.0);
    h.model->toggleNightPreview();
    // Read after the toggle has made its own apply, so that a difference further down can come
    // from an expiry alone. The stale one must not even cause a needless apply.
    const int applies = h.overlay->applies;
    h.scheduler.advance(15.0); // the first preview's expiry
    EXPECT_TRUE(h.model->isNightPreviewActive());
    EXPECT_EQ(h.overlay->applies, applies);
    h.scheduler.advance(15.0); // the second's
    EXPECT_FALSE(h.model->isNightPreviewActive());
    EXPECT_EQ(h.overlay->applies, applies + 1);
    EXPECT_DOUBLE_EQ(h.overlay->last.nightAmount, 0.0);
}

TEST_F(ApplyPipeline, PreviewWhoseEndPassedStartsAgainInsteadOfStopping)
{
    h.model->toggleNightPreview();
    // Moves the wall clock but not the scheduler, so the thirty seconds are over while the expiry
    // still waits its turn. The toggle must judge by the end time: going by a leftover flag, it
    // would take this press as a wish to stop.
    h.clock.advance(31); // past its end, its expiry not run yet
    h.model->toggleNightPreview();
    EXPECT_TRUE(h.model->isNightPreviewActive());
}

// Start-up -----------------------------------------------------------------

struct Switches
{
    // Only the switches; the program's name is put in front when the case runs.
    QStringList arguments;
    bool onboardedBefore;
    // The effect override expected after start(); no value means that the switches pinned nothing.
    std::optional<EffectID> pinned;
    bool onboardedAfter;
};

TEST(StartUp, LaunchSwitches)
{
    // Effect names are matched exactly, so "RAIN" pins nothing, and neither does a missing or
    // unknown name; such a value does not stop later switches from being read. A valid "--effect"
    // wins over "--snow" even when it comes second, and of two "--effect" switches the first
    // counts. "--force-onboarding" clears the stored flag and beats "--skip-onboarding".
    const Switches cases[] = {
        {{QStringLiteral("--effect"), QStringLiteral("RAIN")}, true, std::nullopt, true},
        {{QStringLiteral("--effect")}, true, std::nullopt, true},
        {{QStringLiteral("--effect"), QStringLiteral("nonsense"), QStringLiteral("--skip-onboarding")}, false,
         std::nullopt, true},
        {{QStringLiteral("--snow"), QStringLiteral("--effect"), QStringLiteral("rain")}, true, EffectID::rain, true},
        {{QStringLiteral("--effect"), QStringLiteral("rain"), QStringLiteral("--effect"), QStringLiteral("storm")},
         true, EffectID::rain, true},
        {{QStringLiteral("--snow")}, true, EffectID::snow, true},
        {{QStringLiteral("--skip-onboarding"), QStringLiteral("--force-onboarding")}, true, std::nullopt, false},
        {{QStringLiteral("--force-onboarding")}, true, std::nullopt, false},
    };
    for (const Switches& c : cases) {
        ModelHarness h;
        SettingsData d;
        d.hasOnboarded = c.onboardedBefore;
        h.make(d, QStringList{kExe} + c.arguments);
        h.model->start();
        // Read straight after start() without advancing the scheduler: the switches are written
        // into the settings during the call.
        EXPECT_EQ(h.settings->data().effectOverride, c.pinned) << qPrintable(c.arguments.join(u' '));
        EXPECT_EQ(h.settings->data().hasOnboarded, c.onboardedAfter) << qPrintable(c.arguments.join(u' '));
    }
}

TEST(StartUp, FirstWindow)
{
    struct Case
    {
        QStringList arguments;
        bool hasOnboarded;
        bool launchAtLogin;
        QString window; // empty: none
        int delayMs;
    };
    // Forced onboarding wins over skipping it, and skipping it alone opens nothing unless the
    // settings are asked for. With no switches the stored record decides: a user who has onboarded
    // gets the settings, unless launch at login is on, in which case the start stays quiet.
    // Unfinished onboarding is shown even then.
    const Case cases[] = {
        {{QStringLiteral("--skip-onboarding"), QStringLiteral("--force-onboarding")}, true, false,
         QStringLiteral("windows.onboarding"), 700},
        {{QStringLiteral("--skip-onboarding")}, false, false, {}, 0},
        {{QStringLiteral("--skip-onboarding"), QStringLiteral("--open-settings")}, false, false,
         QStringLiteral("windows.settings(-1)"), 600},
        {{}, true, false, QStringLiteral("windows.settings(-1)"), 600},
        {{}, true, true, {}, 0},
        {{}, false, true, QStringLiteral("windows.onboarding"), 700},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        SettingsData d;
        d.hasOnboarded = c.hasOnboarded;
        d.launchAtLogin = c.launchAtLogin;
        h.make(d, QStringList{kExe} + c.arguments);
        h.model->start();
        const QString label = c.arguments.join(u' ');
        if (c.window.isEmpty()) {
            // Five seconds lie far beyond the longest delay in the table, 700 ms, so a window that
            // was wrongly scheduled would have come by now.
            h.scheduler.advance(5.0);
            EXPECT_EQ(h.journal.count(QStringLiteral("windows.")), 0) << qPrintable(label);
            continue;
        }
        // Stops one millisecond short, for example at 699 ms for the onboarding window, and the
        // next step reaches 700 ms. Together the two checks pin the delay from both sides.
        h.scheduler.advance((c.delayMs - 1) / 1000.0);
        EXPECT_EQ(h.journal.count(c.window), 0) << qPrintable(label);
        h.scheduler.advance(0.001);
        EXPECT_EQ(h.journal.count(c.window), 1) << qPrintable(label);
    }
}

TEST(StartUp, OrderRestoresTheLastForecastAndRunsOnce)
{
    ModelHarness h;
    SettingsData d = onboarded();
    d.lastWeather = snapshot(WeatherKind::rain);
    d.volume = 0.3;
    // With this switch given, the settings window does not open by itself, so the desktop has no
    // window to wait for and its build can run without time passing.
    h.make(d, {kExe, QStringLiteral("--snow")});
    h.model->start();
    h.scheduler.advance(0.0);   // the desktop's build takes a few turns
    ASSERT_TRUE(h.model->weather());
    EXPECT_EQ(h.model->weather()->kind, WeatherKind::rain);
    // The journal has not been emptied since the model was made, so these are the very first
    // calls: the services, then the overlay's windows, then the volume, and only after that the
    // first apply, which needs the windows to exist.
    EXPECT_EQ(h.journal.entries.mid(0, 5),
              (QStringList{QStringLiteral("promotions.start"), QStringLiteral("updates.start"),
                           QStringLiteral("overlay.rebuildWindows"), QStringLiteral("sound.setVolume"),
                           QStringLiteral("overlay.apply")}));
    // The restored forecast is shown at once, but it does not replace the request for a new one.
    EXPECT_EQ(h.forecast->requests.size(), 1u);
    // The switch's change arrives after start() and brings the ordinary delayed apply.
    EXPECT_EQ(h.overlay->last.effect, EffectID::snow);

    // A second start() must change nothing: the services are not started again and no further
    // forecast is requested.
    h.model->start();
    EXPECT_EQ(h.journal.count(QStringLiteral("promotions.start")), 1);
    EXPECT_EQ(h.forecast->requests.size(), 1u);
}

TEST(StartUp, TheDesktopWaitsForTheFirstWindowAndIsBuiltOnce)
{
    const QString onboarding = QStringLiteral("windows.onboarding");
    const QString settings = QStringLiteral("windows.settings(-1)");
    const QString showMenu = QStringLiteral("--show-menu");
    struct Case
    {
        QStringList arguments;
        bool hasOnboarded;
        QString window; // empty: no window
        int delayMs;    // when the window is shown
        // The later of the window and the status menu. With a window at 700 ms and the menu at
        // 1400 ms, the desktop still has to hold back after the window has appeared.
        int awaitedMs;  // the last thing the desktop waits for
    };
    const Case cases[] = {
        {{QStringLiteral("--force-onboarding"), QStringLiteral("--snow")}, true, onboarding, 700, 700},
        {{}, true, settings, 600, 600},
        // "--show-menu" opens the status menu at 1.4 s: the desktop waits
        // for that too, with a first window or without.
        {{QStringLiteral("--skip-onboarding"), QStringLiteral("--snow"), showMenu}, false, QString(), 0, 1400},
        {{QStringLiteral("--force-onboarding"), showMenu}, true, onboarding, 700, 1400},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        SettingsData d;
        d.hasOnboarded = c.hasOnboarded;
        h.make(d, QStringList{kExe} + c.arguments);
        h.model->start();
        // The steps below aim at moments counted from the start, so the time already spent waiting
        // for the window is subtracted from each. In the row with both a window and the menu, the
        // scheduler goes from 700 ms to 1399 ms and then to 1400 ms.
        const double started = h.scheduler.now();
        const QString label = c.arguments.join(u' ');
        // The switches' change, a screen change and the weather's end all
        // come while the window is awaited: none of them builds anything.
        QCoreApplication::processEvents();
        // Once the desktop stands, this signal rebuilds the overlay's windows on the spot. While
        // the first window is awaited it must only be remembered, or the build would happen early
        // and then a second time.
        Q_EMIT h.system.screenParametersChanged();
        if (!c.window.isEmpty()) {
            h.scheduler.advance((c.delayMs - 1) / 1000.0);
            EXPECT_EQ(h.journal.count(QStringLiteral("overlay.")), 0) << qPrintable(label);
            EXPECT_EQ(h.journal.count(QStringLiteral("snow.")), 0) << qPrintable(label);
            h.scheduler.advance(0.001);
            EXPECT_EQ(h.journal.count(c.window), 1) << qPrintable(label);
        }
        h.scheduler.advance(started + (c.awaitedMs - 1) / 1000.0 - h.scheduler.now());
        EXPECT_EQ(h.journal.count(QStringLiteral("overlay.")), 0) << qPrintable(label);
        EXPECT_EQ(h.journal.count(QStringLiteral("snow.")), 0) << qPrintable(label);
        h.scheduler.advance(started + c.awaitedMs / 1000.0 - h.scheduler.now());
        // Even at the awaited moment itself nothing is built yet; the desktop follows
        // desktopAfterFirstWindowMs later, which the next step covers with one millisecond to
        // spare.
        EXPECT_EQ(h.journal.count(QStringLiteral("overlay.")), 0) << qPrintable(label);
        h.scheduler.advance((AppModel::desktopAfterFirstWindowMs + 1) / 1000.0);
        const QStringList entries = h.journal.take();
        // Keeps the overlay's calls and the volume, leaving out the snow, the visitors and the
        // windows, so that the order of the first three build steps can be compared by itself.
        const QStringList built = entries.filter(QRegularExpression(QStringLiteral("^(overlay|sound\\.setVolume)")));
        ASSERT_GE(built.size(), 3) << qPrintable(label);
        EXPECT_EQ(built.mid(0, 3), (QStringList{QStringLiteral("overlay.rebuildWindows"),
                                                QStringLiteral("sound.setVolume"), QStringLiteral("overlay.apply")}))
            << qPrintable(label);
        // The screen change sent during the wait and the change made by the switches are both
        // absorbed by the one build: one rebuild and one apply, not one for each cause.
        EXPECT_EQ(entries.filter(QStringLiteral("overlay.rebuildWindows")).size(), 1) << qPrintable(label);
        EXPECT_EQ(entries.filter(QStringLiteral("overlay.apply")).size(), 1) << qPrintable(label);
        if (c.arguments.contains(QStringLiteral("--snow"))) {
            EXPECT_EQ(h.overlay->last.effect, EffectID::snow);   // the state as it is at the build
        }

        // From then on applies and screen changes work as ever.
        Q_EMIT h.system.screenParametersChanged();
        // The journal was emptied above, so this counts only the rebuild for the signal just sent,
        // which is carried out without advancing the scheduler.
        EXPECT_EQ(h.journal.count(QStringLiteral("overlay.rebuildWindows")), 1) << qPrintable(label);
    }
}

TEST(StartUp, TheFirstWindowsDelayCountsFromTheLaunch)
{
    struct Case
    {
        QStringList arguments;
        double launchedAgo; // seconds before start()
        QString window;
        double delay; // seconds after start()
    };
    const QString onboarding = QStringLiteral("windows.onboarding");
    const QString settings = QStringLiteral("windows.settings(-1)");
    // The delay runs from the launch, so time already used up before start() is taken off: 700 ms
    // less 300 ms leaves 0.4 s, and 600 ms less 250 ms leaves 0.35 s. After 2 s nothing is left,
    // and the remainder is held at zero and not negative.
    const Case cases[] = {
        {{QStringLiteral("--force-onboarding")}, 0.3, onboarding, 0.4},
        {{}, 0.25, settings, 0.35},
        // Later than the delay already: on the next turn.
        {{QStringLiteral("--force-onboarding")}, 2.0, onboarding, 0.0},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        // The parts are taken from the harness and the model is made by hand, because the launch
        // time has to be in place before the model is constructed.
        AppModelParts parts = h.parts(onboarded(), QStringList{kExe} + c.arguments);
        parts.launchedAt = h.scheduler.now() - c.launchedAgo;
        h.model = std::make_unique<AppModel>(std::move(parts));
        h.model->start();
        const QString label = c.arguments.join(u' ') + QStringLiteral(" %1").arg(c.launchedAgo);
        EXPECT_EQ(h.journal.count(c.window), 0) << qPrintable(label);
        if (c.delay > 0) {
            h.scheduler.advance(c.delay - 0.001);
            EXPECT_EQ(h.journal.count(c.window), 0) << qPrintable(label);
        }
        // A window that is already late still waits for a turn of the scheduler: it was not there
        // straight after start(), and advancing by zero brings it.
        h.scheduler.advance(c.delay > 0 ? 0.001 : 0.0);
        EXPECT_EQ(h.journal.count(c.window), 1) << qPrintable(label);
        // Made ahead, on the turn after start(), and shown at its time.
        const QString prepared = c.window == onboarding ? QStringLiteral("prepared.onboarding")
                                                        : QStringLiteral("prepared.settings");
        // indexOf gives -1 for an entry that is missing, so the first check proves that the window
        // was prepared at all and the second that this came before it was shown.
        const qsizetype madeAt = h.journal.entries.indexOf(prepared);
        EXPECT_GE(madeAt, 0) << qPrintable(label);
        EXPECT_LT(madeAt, h.journal.entries.indexOf(c.window)) << qPrintable(label);
    }
}

namespace {

// Runs the model's start-up turn by turn until the desktop is built; each
// turn's journal in order.
QList<QStringList> buildTurns(ModelHarness& h)
{
    // The first list holds what start() itself did, before a scheduled turn has run, so index 0 is
    // the start's own turn and index 1 the first one run here.
    QList<QStringList> turns{h.journal.take()};
    // Ends when the desktop is complete or when no turn is left to run, so a build that got stuck
    // ends the loop and does not hang the test. The turn that finishes the build is still
    // recorded.
    while (h.model->isDesktopPending() && h.scheduler.runNext())
        turns.append(h.journal.take());
    return turns;
}

} // namespace

TEST(StartUp, TheDesktopIsBuiltInTurnsTheSceneFirst)
{
    ModelHarness h;
    // Without a first window the build begins on the turn after start(), so the turns collected
    // contain no waiting.
    h.make(onboarded(), {kExe, QStringLiteral("--skip-onboarding")});
    h.model->start();
    const QList<QStringList> turns = buildTurns(h);
    EXPECT_FALSE(h.model->isDesktopPending());

    // Each surface in a turn of its own: what each turn touched.
    QStringList touched;
    for (const QStringList& turn : turns) {
        QSet<QString> subsystems;
        for (const QString& entry : turn) {
            // The part before the first dot names the subsystem: "overlay.apply" gives "overlay".
            // The two services are left out, as they do not belong to the desktop.
            const QString name = entry.section(u'.', 0, 0);
            if (name != QStringLiteral("promotions") && name != QStringLiteral("updates"))
                subsystems.insert(name);
        }
        // Turns that touched no part of the desktop, such as the start's own, are skipped, so the
        // list compared below shows the order of the work and not the number of turns.
        if (subsystems.isEmpty())
            continue;
        QStringList names = subsystems.values();
        // A QSet has no fixed order; sorting makes the joined name predictable, as in
        // "santa+stars+yeti".
        names.sort();
        touched.append(names.join(u'+'));
    }
    // The overlay's windows and the volume come first, then the scene, the three visitors
    // together, the snow, and last the rest of the sound. Merging two of these turns or swapping
    // them fails here.
    EXPECT_EQ(touched, (QStringList{QStringLiteral("overlay+sound"), QStringLiteral("overlay"),
                                    QStringLiteral("santa+stars+yeti"), QStringLiteral("snow"),
                                    QStringLiteral("sound")}));
    // The start's own turn starts the services only; the build begins on
    // the next.
    ASSERT_GE(turns.size(), 2);
    EXPECT_EQ(turns.at(0).mid(0, 2),
              (QStringList{QStringLiteral("promotions.start"), QStringLiteral("updates.start")}));
    EXPECT_TRUE(turns.at(0).filter(QRegularExpression(QStringLiteral("^(overlay|snow|sound)\\."))).isEmpty());
    EXPECT_EQ(turns.at(1).mid(0, 2),
              (QStringList{QStringLiteral("overlay.rebuildWindows"), QStringLiteral("sound.setVolume")}));
    EXPECT_TRUE(h.snow->enabled);
    EXPECT_EQ(h.overlay->applies, 1);
}

// What arrives while the desktop is being built is carried out once the
// build ends: the state the desktop ends with is the one current then.
TEST(StartUp, ChangesArrivingBetweenTheBuildsTurns)
{
    struct Case
    {
        const char* name;
        // Counted from 1, with start() as turn 1. The loop below therefore runs one turn fewer
        // than the number given: 1 means straight after start(), 3 means after two scheduled
        // turns.
        int afterTurn; // the turn after which it arrives; the start's is the first
        std::function<void(ModelHarness&)> arrive;
        int rebuilds;
    };
    // The windows are made in turn 2, which decides the last column. A screen change after turn 1
    // is covered by the build to come and costs no extra rebuild, while one after turn 2 or 4
    // finds windows made for the old screens and needs a second. Changes of settings or motion
    // need another apply at most, so their count stays at 1.
    const Case cases[] = {
        {"screens changed before the build began", 1,
         [](ModelHarness& h) { Q_EMIT h.system.screenParametersChanged(); }, 1},
        {"scene changed before the build began", 1,
         [](ModelHarness& h) { h.change([](SettingsData& d) { d.scene = SceneID::mistyLake; }); }, 1},
        {"scene changed after the scene's turn", 3,
         [](ModelHarness& h) { h.change([](SettingsData& d) { d.scene = SceneID::mistyLake; }); }, 1},
        {"snow on windows off before the snow's turn", 2,
         [](ModelHarness& h) { h.change([](SettingsData& d) { d.snowOnWindows = false; }); }, 1},
        {"screens changed after the windows were made", 2,
         [](ModelHarness& h) { Q_EMIT h.system.screenParametersChanged(); }, 2},
        {"screens changed during the last steps", 4,
         [](ModelHarness& h) { Q_EMIT h.system.screenParametersChanged(); }, 2},
        {"reduce motion asked for an immediate apply", 3,
         [](ModelHarness& h) { h.system.setReduceMotion(true); }, 1},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        h.make(onboarded(), {kExe, QStringLiteral("--skip-onboarding")});
        h.model->start();
        for (int turn = 1; turn < c.afterTurn; ++turn)
            ASSERT_TRUE(h.scheduler.runNext()) << c.name;
        c.arrive(h);
        // One second is enough for the remaining turns and for the 70 ms delay of a change that
        // arrived meanwhile.
        h.scheduler.advance(1.0);
        ASSERT_FALSE(h.model->isDesktopPending()) << c.name;

        // The expectations are read from the current settings and system state, not from the
        // table, so the same checks fit each row whatever it changed.
        const SettingsData& s = h.settings->data();
        EXPECT_EQ(h.journal.count(QStringLiteral("overlay.rebuildWindows")), c.rebuilds) << c.name;
        EXPECT_EQ(h.overlay->last.scene, s.scene) << c.name;
        EXPECT_EQ(h.overlay->last.reduceMotion, h.system.reduceMotion()) << c.name;
        EXPECT_EQ(h.snow->enabled, s.snowOnWindows) << c.name;
        EXPECT_EQ(h.snow->reduceMotion, h.system.reduceMotion()) << c.name;
        EXPECT_EQ(h.yeti->reduceMotion, h.system.reduceMotion()) << c.name;
    }
}

TEST(StartUp, QuitBeforeTheDesktopIsBuiltBuildsAndOpensNothingMore)
{
    struct Case
    {
        QStringList arguments;
        double quitAfter; // seconds after start()
    };
    // Mid-build, and before a first window that the desktop waits for.
    const Case cases[] = {
        {{QStringLiteral("--skip-onboarding")}, 0.0},
        {{QStringLiteral("--force-onboarding")}, 0.3},
        {{QStringLiteral("--force-onboarding")}, 0.8},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        h.make(onboarded(), QStringList{kExe} + c.arguments);
        h.model->start();
        // Zero is handled by running a single turn, because advancing by 0.0 would run all the
        // turns that are due and finish the build.
        if (c.quitAfter > 0.0)
            h.scheduler.advance(c.quitAfter);
        else
            ASSERT_TRUE(h.scheduler.runNext());   // the build has taken its first steps
        // The row means something only if the desktop is unfinished at this point, so a start that
        // became quicker fails here and does not pass without testing anything.
        ASSERT_TRUE(h.model->isDesktopPending());
        const QString label = c.arguments.join(u' ') + QStringLiteral(" %1").arg(c.quitAfter);
        const int windows = h.journal.count(QStringLiteral("windows."));
        h.model->quit();
        // Drops what quit() itself noted, since its teardown calls are expected. What counts is
        // the five seconds after it, in which turns scheduled earlier must do nothing to the
        // desktop.
        h.journal.take();
        h.scheduler.advance(5.0);
        const QStringList after = h.journal.take();
        EXPECT_TRUE(after.filter(QRegularExpression(QStringLiteral("^(overlay|snow|yeti|santa|stars)\\."))).isEmpty())
            << qPrintable(label) << qPrintable(after.join(u' '));
        EXPECT_EQ(h.journal.count(QStringLiteral("windows.")) , 0) << qPrintable(label);
        EXPECT_LE(windows, 1) << qPrintable(label);
        EXPECT_EQ(h.terminations, 1) << qPrintable(label);
    }
}

TEST(StartUp, ForecastComesFromTheCacheFileWhenTheRecordHasNone)
{
    ModelHarness h;
    // The record made here holds no forecast, so the file at the cache path is the only source. It
    // has to be written before start(), because the forecast is already expected when that call
    // returns.
    h.make(onboarded());
    QFile file(h.cachePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*snapshot(WeatherKind::fog).encoded());
    file.close();
    h.model->start();
    ASSERT_TRUE(h.model->weather());
    EXPECT_EQ(h.model->weather()->kind, WeatherKind::fog);

    // A second harness, so that the forecast read above cannot stand in for the one that should be
    // refused. An incomplete file is refused as a whole: the model has no forecast then, not one
    // with gaps.
    ModelHarness broken;
    broken.make(onboarded());
    QFile bad(broken.cachePath());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(R"({"cityName":"Oslo"})"); // a key missing
    bad.close();
    broken.model->start();
    EXPECT_FALSE(broken.model->weather());
}

// Timers and system events ---------------------------------------------------

struct Running : ::testing::Test
{
    ModelHarness h;
    void SetUp() override
    {
        // Without a first window the desktop is built as soon as the turns that are due have run,
        // so no scheduler time has passed when a test begins.
        h.make(onboarded(), {kExe, QStringLiteral("--skip-onboarding")});
        h.model->start();
        h.scheduler.advance(0.0);   // the desktop's build takes a few turns
        // Drops the request and the journal entries of the start-up, so tests count from zero. The
        // overlay's own apply counter is not reset and stands at 1, which is why tests compare it
        // with a value read beforehand.
        h.forecast->requests.clear();
        h.journal.take();
    }
};

TEST_F(Running, RefreshEvery1200sAndLateNightReapplyOnlyWhenTheModeIsOn)
{
    h.scheduler.advance(30.0);
    EXPECT_EQ(h.overlay->applies, 1); // only the start-up apply: the mode is off
    // The change brings its own apply after 70 ms; the 0.1 s below lets that one pass before the
    // count is read, so that the next increase belongs to the repeating timer.
    h.change([](SettingsData& d) { d.lateNightMode = LateNightMode::always; });
    h.scheduler.advance(0.1);
    const int applies = h.overlay->applies;
    h.scheduler.advance(30.0);
    EXPECT_EQ(h.overlay->applies, applies + 1);

    EXPECT_EQ(h.forecast->requests.size(), 0u);
    // So far 30 + 0.1 + 30 = 60.1 s have passed. The remaining 1139.9 s lead exactly to 1200 s,
    // where the first refresh is due.
    h.scheduler.advance((1200'000 - 60'100) / 1000.0);
    EXPECT_EQ(h.forecast->requests.size(), 1u);
}

TEST(SystemEvents, WakeReappliesAndRefreshesOnlyAStaleForecast)
{
    struct Case
    {
        std::optional<int> ageSeconds; // no value: no forecast
        size_t requests;
    };
    // The limit is not itself stale: a forecast 1200 s old is kept and one of 1201 s is fetched
    // again. Without a forecast there is nothing that could be stale, so waking makes no request.
    for (const Case& c : {Case{1200, 0}, Case{1201, 1}, Case{std::nullopt, 0}}) {
        ModelHarness h;
        SettingsData d = onboarded();
        // The age is set against the fake wall clock, so it is exact to the second however long
        // the test takes.
        if (c.ageSeconds)
            d.lastWeather = snapshot(WeatherKind::snow, 0, 0, false, h.clock.now().addSecs(-*c.ageSeconds));
        h.make(d, {kExe, QStringLiteral("--skip-onboarding")});
        h.model->start();
        h.scheduler.advance(0.0);
        // start() makes a request of its own. It is dropped unanswered, so the stored forecast
        // keeps the age chosen above.
        h.forecast->requests.clear();
        const int applies = h.overlay->applies;
        Q_EMIT h.system.didWake();
        // The reapply happens on each wake, whatever the age of the forecast, and at once.
        EXPECT_EQ(h.overlay->applies, applies + 1);
        EXPECT_EQ(h.forecast->requests.size(), c.requests) << (c.ageSeconds ? *c.ageSeconds : -1);
    }
}

TEST_F(Running, ScreenChangeRebuildsAndReapplies)
{
    Q_EMIT h.system.screenParametersChanged();
    const QStringList entries = h.journal.take();
    // The windows are rebuilt first and the apply comes after them, so that the new windows
    // receive the current state; in between, the snow and the visitors let go of the old screen
    // layout. Only the first six entries are compared, because the rest of the apply follows.
    EXPECT_EQ(entries.mid(0, 6), (QStringList{QStringLiteral("overlay.rebuildWindows"),
                                              QStringLiteral("snow.refreshScreens"), QStringLiteral("yeti.hide"),
                                              QStringLiteral("santa.restartIfRunning"),
                                              QStringLiteral("stars.closeWindow"), QStringLiteral("overlay.apply")}));
}

TEST_F(Running, PauseAndResumeInOrderAndUncounted)
{
    // The visitors are sent away before the overlay, the snow and the sound are paused. The whole
    // journal is compared, so pausing must not bring an apply of its own.
    Q_EMIT h.system.screensDidSleep();
    EXPECT_TRUE(h.model->visualsPaused());
    EXPECT_EQ(h.journal.take(), (QStringList{QStringLiteral("yeti.update(0,0)"), QStringLiteral("santa.update(0,0)"),
                                             QStringLiteral("stars.update(0,0)"), QStringLiteral("overlay.pause"),
                                             QStringLiteral("snow.setPaused(1)"), QStringLiteral("sound.setPaused(1)")}));

    // While paused, an apply still hands the overlay its state but keeps the visitors away.
    h.model->applyAll(true);
    EXPECT_FALSE(h.yeti->enabled);
    EXPECT_TRUE(h.overlay->last.enabled);

    Q_EMIT h.system.didHide(); // a second pause
    h.journal.take();
    // Pausing is a state and not a count: sleep and hide both paused, yet a single wake resumes.
    // Were the pauses counted, the desktop would stay frozen here.
    Q_EMIT h.system.screensDidWake(); // one resume undoes both
    EXPECT_FALSE(h.model->visualsPaused());
    const QStringList resumed = h.journal.take();
    // Resuming goes through the parts in the same order as pausing and ends with an apply, which
    // brings the overlay up to date with what changed during the pause.
    EXPECT_EQ(resumed.mid(0, 7), (QStringList{QStringLiteral("yeti.update(1,0)"), QStringLiteral("santa.update(1,0)"),
                                              QStringLiteral("stars.update(1,0)"), QStringLiteral("overlay.resume"),
                                              QStringLiteral("snow.setPaused(0)"), QStringLiteral("sound.setPaused(0)"),
                                              QStringLiteral("overlay.apply")}));
    EXPECT_TRUE(h.yeti->enabled);
}

TEST_F(Running, QuitSilencesFirstThenTearsDownAndTerminates)
{
    h.model->quit();
    // The whole journal is compared without advancing the scheduler, so the teardown must be
    // complete when quit() returns. The sound comes first, so nothing is still heard while the
    // windows close.
    EXPECT_EQ(h.journal.take(),
              (QStringList{QStringLiteral("sound.stopAll"), QStringLiteral("overlay.shutdown"),
                           QStringLiteral("snow.stopTimer"), QStringLiteral("snow.closeWindows"),
                           QStringLiteral("yeti.update(0,1)"), QStringLiteral("santa.stop"),
                           QStringLiteral("stars.update(0,1)")}));
    EXPECT_EQ(h.terminations, 1);
}

TEST_F(Running, FocusEndAndThunderPlayTheirCues)
{
    h.settings->update([](SettingsData& d) { d.focusMinutes = 1; });
    h.model->focus().start(h.settings->data().focusMinutes);
    // One focus minute is exactly 60 s on the scheduler, and the session's end must bring both the
    // chime and the toast.
    h.scheduler.advance(60.0);
    EXPECT_EQ(h.journal.count(QStringLiteral("sound.cue cue_chime")), 1);
    EXPECT_EQ(h.model->toast(), QStringLiteral("Focus session complete. Take a breath."));
    // Calls the overlay's thunder hook as a flash in the scene would; the model has to be
    // connected to it and pass the cue on to the sound.
    h.overlay->thunder();
    EXPECT_EQ(h.journal.count(QStringLiteral("sound.cue cue_thunder")), 1);
}

// Actions ------------------------------------------------------------------

TEST_F(Running, WallpaperToasts)
{
    h.wallpaper->copies = 0;
    h.model->backupWallpaperNow();
    EXPECT_EQ(h.model->toast(), QStringLiteral("Nothing to back up on this display."));
    h.wallpaper->copies = 2;
    h.model->backupWallpaperNow();
    EXPECT_EQ(h.model->toast(), QStringLiteral("Saved 2 wallpaper(s) just in case."));
    h.model->restoreWallpaper();
    EXPECT_EQ(h.model->toast(), QStringLiteral("There is no saved wallpaper to restore."));
    // The fake starts out with an error set, which gave the toast about no saved wallpaper.
    // Clearing it makes the same call succeed.
    h.wallpaper->restoreError.reset();
    h.model->restoreWallpaper();
    EXPECT_EQ(h.model->toast(), QStringLiteral("Previous wallpaper restored."));
    h.model->setSceneAsWallpaper();
    EXPECT_EQ(h.model->toast(), QStringLiteral("Wallpaper set. You can restore the previous one from Settings."));
    const int applies = h.overlay->applies;
    h.scheduler.advance(1.0);
    EXPECT_EQ(h.overlay->applies, applies); // none of them applies
}

TEST_F(Running, SelectCityStoresTwiceAppliesOnceThenRefreshesForTheCity)
{
    // Switched on first so that choosing a city has something to switch off, and given 0.1 s so
    // that the apply for this change is over before the counting begins.
    h.change([](SettingsData& d) { d.useLocation = true; });
    h.scheduler.advance(0.1);
    QSignalSpy changes(h.settings.get(), &SettingsStore::dataChanged);
    const int applies = h.overlay->applies;
    h.model->selectCity(City{QStringLiteral("Oslo"), QStringLiteral("Norway"), 59.9139, 10.7522});
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(h.settings->data().city.name, QStringLiteral("Oslo"));
    EXPECT_FALSE(h.settings->data().useLocation);
    ASSERT_EQ(h.forecast->requests.size(), 1u);
    // The coordinates are rounded to two decimals before they are sent, 59.9139 to 59.91 and
    // 10.7522 to 10.75, while the city itself was stored as given.
    EXPECT_DOUBLE_EQ(h.forecast->requests.front().latitude, 59.91);
    EXPECT_DOUBLE_EQ(h.forecast->requests.front().longitude, 10.75);
    // The answer arrives before the 70 ms are over, so the two stores and the new forecast fall
    // into the same delayed apply and the overlay is updated once.
    h.deliver();
    h.scheduler.advance(0.07);
    EXPECT_EQ(h.overlay->applies, applies + 1);
}

TEST_F(Running, FinishOnboardingStoresClosesAndRefreshes)
{
    QSignalSpy changes(h.settings.get(), &SettingsStore::dataChanged);
    h.model->finishOnboarding(City{QStringLiteral("Bergen"), QStringLiteral("Norway"), 60.39, 5.32},
                              SceneID::koiGarden, false);
    // Each store signals separately, so this pins the number of writes; gathering them into one
    // update or adding another changes it.
    EXPECT_EQ(changes.count(), 4);
    EXPECT_EQ(h.settings->data().scene, SceneID::koiGarden);
    EXPECT_TRUE(h.settings->data().hasOnboarded);
    EXPECT_EQ(h.journal.count(QStringLiteral("windows.closeOnboarding")), 1);
    ASSERT_EQ(h.forecast->requests.size(), 1u);
    // The request carries the city just passed in, which requires that it is stored before the
    // refresh reads it.
    EXPECT_EQ(h.forecast->requests.front().cityName, QStringLiteral("Bergen"));
}

TEST(Actions, BugReportMailLink)
{
    const QUrl url = AppModel::bugReportUrl(QStringLiteral("support@tarvo.example"), QStringLiteral("1.0.0"));
    // Compared in encoded form because mail programs receive it so: spaces must be %20, as a plus
    // sign would appear literally in the mail, line breaks are %0A, and the dash in the subject
    // becomes its three UTF-8 bytes. A question mark may stand unescaped inside a query.
    EXPECT_EQ(url.toEncoded(),
              QByteArray("mailto:support@tarvo.example?subject=Tarvo%20bug%20report%20%E2%80%94%20v1.0.0"
                         "&body=What%20happened?%0A%0AHow%20can%20we%20reproduce%20it?%0A%0A"
                         "What%20did%20you%20expect%20instead?%0A"));
    // The body comes back word for word.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("What happened?\n\nHow can we reproduce it?\n\nWhat did you expect instead?\n"));
}

// The mail link goes to xdg-open, and a window says at once that the mail
// program is opening (xdg-open may take many seconds); it goes when that
// worked. Where it fails (no mail program), or there is no xdg-open at all,
// the window shows the address to copy instead.
TEST(Actions, ReportBugOpensTheMailProgramOrShowsTheAddress)
{
    QTemporaryDir bin;
    const QString said = bin.path() + QStringLiteral("/said");
    // PATH belongs to the whole process, so the old value is kept and put back at the end for the
    // tests that follow.
    const QByteArray savedPath = qgetenv("PATH");
    struct Case
    {
        const char* what;
        const char* script; // after the wait; empty: no xdg-open at all
        bool opened;
    };
    // Each opener takes its time: it ends only once the test lets it.
    const QString go = bin.path() + QStringLiteral("/go");
    const QByteArray waitForGo = "#!/bin/sh\nwhile [ ! -e \"${0%/*}/go\" ]; do /bin/sleep 0.05; done\n";
    const Case cases[] = {
        // The link is written whole before the file appears under its name.
        {"a mail program takes it",
         "printf '%s' \"$1\" > \"${0%/*}/said.part\"\n/bin/mv \"${0%/*}/said.part\" \"${0%/*}/said\"\n"
                           "exit 0\n",
         true},
        {"xdg-open finds no mail program", "echo 'no method available' >&2\nexit 3\n", false},
        {"no xdg-open", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left. An old "go" would release the next opener at once,
        // an old "said" would pass for a new answer, and an old script would spoil the case
        // without xdg-open.
        QFile::remove(said);
        QFile::remove(go);
        QFile::remove(bin.path() + QStringLiteral("/xdg-open"));
        if (*c.script) {
            QFile script(bin.path() + QStringLiteral("/xdg-open"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(waitForGo + c.script);
            script.close();
            // Without the execute permission the script could not be started, and the case would
            // turn into the one without an opener.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Only the fake: the machine's own xdg-open must not answer.
        qputenv("PATH", bin.path().toUtf8());
        ModelHarness h;
        h.make(onboarded());
        h.model->reportBug();
        // At once, while the opener still runs: the window with the address.
        ASSERT_NE(MailLink::shown(), nullptr);
        EXPECT_TRUE(MailLink::shown()->text().contains(AppConfig::supportEmail()));
        // The exact text is checked only where an opener is running. Without one the attempt may
        // have failed already, and the window may then show the failure text, which also contains
        // the address.
        if (*c.script) {
            EXPECT_EQ(MailLink::shown()->text(), MailLink::openingText(AppConfig::supportEmail()));
        }
        // Opening for writing creates the empty file, and its existence is all the waiting script
        // looks for.
        QFile(go).open(QIODevice::WriteOnly);
        if (c.opened) {
            // Real time passes here, as the opener is a separate process. qWaitFor keeps the event
            // loop running, which the model's process object needs in order to report its end.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(said); }, generousWaitMs));
            QFile file(said);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QUrl url = QUrl::fromEncoded(file.readAll());
            EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
            EXPECT_EQ(url.path(), AppConfig::supportEmail());
            // By default queryItemValue turns the percent escapes back into readable characters,
            // so the subject can be compared as plain text.
            EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject")),
                      QStringLiteral("Tarvo bug report — v") + AppConfig::version());
            // Once xdg-open has ended and its end was handled (its process
            // object goes then), no window came.
            ASSERT_TRUE(QTest::qWaitFor(
                [] {
                    // The process object is looked for among the direct children of the
                    // application; once none runs xdg-open, the outcome has been handled. Checking
                    // earlier could miss a failure window that was still to come.
                    const QList<QProcess*> running = qApp->findChildren<QProcess*>(Qt::FindDirectChildrenOnly);
                    return std::none_of(running.begin(), running.end(), [](const QProcess* p) {
                        return p->program() == QStringLiteral("xdg-open");
                    });
                },
                generousWaitMs));
            EXPECT_TRUE(QTest::qWaitFor([] { return MailLink::shown() == nullptr; }, generousWaitMs));
        } else {
            const QString failed = MailLink::text(AppConfig::supportEmail());
            // The window is up already with the opening text, so waiting for a window is not
            // enough: the condition is met only when its text has changed to the failure message.
            ASSERT_TRUE(QTest::qWaitFor([&] { return MailLink::shown() && MailLink::shown()->text() == failed; },
                                        generousWaitMs));
            QMessageBox* box = MailLink::shown();
            EXPECT_TRUE(box->isVisible());
            EXPECT_TRUE(box->text().contains(AppConfig::supportEmail()));
            EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
            QAbstractButton* copy = nullptr;
            // The button is found by its label, so a renamed label leaves the pointer null and
            // stops the case at the assertion below, before the click.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("Copy Address"))
                    copy = button;
            }
            ASSERT_NE(copy, nullptr);
            copy->click();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), AppConfig::supportEmail());
            box->close();
            // shown() is shared by the cases, so the window has to be gone before the next one
            // starts; otherwise its first check would find this old window.
            ASSERT_TRUE(QTest::qWaitFor([] { return MailLink::shown() == nullptr; }, generousWaitMs));
        }
    }
    qputenv("PATH", savedPath);
}

} // namespace

