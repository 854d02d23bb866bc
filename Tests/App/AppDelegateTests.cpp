/*
 * Drives an AppDelegate through launch, reopen, menus, hiding and termination, with the parts of
 * its model supplied by a ModelHarness. Calls that reach the harness are journalled as strings, so
 * many tests act once and compare what journal.take() returns; others look at the delegate, its
 * model or real widgets. A test launches first, because the model is made by the launch. The plain
 * launch empties the journal at its end, so that a test reads just the entries it caused itself.
 */
#include "Tarvo/App/AppDelegate.h"
#include "Tarvo/App/AppVisibility.h"
#include "App/Fakes.h"

#include "Tarvo/Utilities/ResourceLocator.h"
#include "support/Patience.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Delegate : ::testing::Test
{
    // Declared before the delegate and so destroyed after it: the delegate's factory takes its
    // parts from here.
    ModelHarness h;
    std::unique_ptr<AppDelegate> delegate;

    void launch(bool hasOnboarded)
    {
        SettingsData d;
        d.hasOnboarded = hasOnboarded;
        d.launchAtLogin = true; // no first window of its own
        // The settings are captured by value, so the factory does not depend on this function's
        // locals still being alive when it is called.
        delegate = std::make_unique<AppDelegate>([this, d](AppDelegate&) { return h.parts(d); });
        delegate->applicationDidFinishLaunching();
        // Part of the launch is posted to the event loop; without this turn, and the second on the
        // harness's scheduler, its entries could land in the middle of a test.
        QCoreApplication::sendPostedEvents();
        h.scheduler.advance(1.0);
        // Taking the entries removes them, which drops whatever the launch itself recorded.
        h.journal.take();
    }

    // The real system events, so that our own hide reaches the model.
    void launchWithSystemEvents()
    {
        // Unlike launch(), this neither advances the scheduler nor empties the journal, so it
        // suits tests that check state rather than entries.
        SettingsData d;
        d.hasOnboarded = true;
        d.launchAtLogin = true;
        delegate = std::make_unique<AppDelegate>([this, d](AppDelegate&) {
            AppModelParts parts = h.parts(d);
            parts.system = nullptr; // the delegate's own
            return parts;
        });
        delegate->applicationDidFinishLaunching();
        // The model starts on the turn after the launch.
        QCoreApplication::sendPostedEvents(delegate.get(), QEvent::MetaCall);
    }
};

TEST_F(Delegate, ReopenBringsOnboardingUntilItIsFinished)
{
    launch(false);
    delegate->applicationShouldHandleReopen();
    EXPECT_EQ(h.journal.take(), QStringList{QStringLiteral("windows.onboarding")});

    // The change goes through the live model's settings, so the same delegate must choose
    // differently on the next reopen, without a new launch.
    delegate->model()->settings().update([](SettingsData& d) { d.hasOnboarded = true; });
    delegate->applicationShouldHandleReopen();
    EXPECT_EQ(h.journal.take(), QStringList{QStringLiteral("windows.settings(-1)")});
}

TEST_F(Delegate, LaunchingTwiceMakesOneModel)
{
    launch(true);
    AppModel* model = delegate->model();
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(delegate->model(), model);
}

TEST_F(Delegate, MakesTheStatusMenuOnceForItsModelAndOwnsIt)
{
    SettingsData d;
    d.hasOnboarded = true;
    d.launchAtLogin = true;
    QList<AppModel*> askedFor;
    QPointer<QObject> menu;
    delegate = std::make_unique<AppDelegate>([this, d](AppDelegate&) { return h.parts(d); },
                                             [&](AppModel& model, AppDelegate&) {
                                                 askedFor.append(&model);
                                                 // Made without a parent, so that nothing but the
                                                 // delegate can be what deletes it; the QPointer
                                                 // turns null when that happens.
                                                 menu = new QObject;
                                                 return menu.data();
                                             });
    delegate->applicationDidFinishLaunching();
    // The second call must not ask for another menu: the list would then hold two models.
    delegate->applicationDidFinishLaunching();
    ASSERT_EQ(askedFor.size(), 1);
    EXPECT_EQ(askedFor.front(), delegate->model());
    // Without this, the last check could pass merely because no menu had ever been made.
    ASSERT_TRUE(menu);

    delegate.reset();
    EXPECT_FALSE(menu);
}

TEST_F(Delegate, TerminateOnlyStopsTheSound)
{
    launch(true);
    delegate->applicationWillTerminate();
    // The whole list is compared, so any further entry on termination fails the test too.
    EXPECT_EQ(h.journal.take(), QStringList{QStringLiteral("sound.stopAll")});
}

TEST_F(Delegate, MainMenuKeysWorkFromAnyWindow)
{
    launch(true);
    // A bare widget with no menus or actions of its own: a shortcut that works here has to come
    // from the delegate's menus.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Some window"));
    window.show();
    QApplication::setActiveWindow(&window);
    // Qt matches window and application shortcuts against the active window, so the keys are sent
    // only once activation has really happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case
    {
        QKeyCombination key;
        QString entry;
    };
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_Comma, QStringLiteral("windows.settings(-1)")},
        {Qt::CTRL | Qt::Key_0, QStringLiteral("windows.settings(-1)")},
    };
    for (const Case& c : cases) {
        QTest::keyClick(&window, c.key.key(), c.key.keyboardModifiers());
        // Lets calls queued by the shortcut run before the journal is read.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(h.journal.take(), QStringList{c.entry}) << QKeySequence(c.key).toString().toStdString();
    }

    // About opens the settings on the About pane.
    const QList<QMenu*>& menus = delegate->mainMenus();
    ASSERT_EQ(menus.size(), 3);
    menus.front()->actions().front()->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(h.journal.take(), QStringList{QStringLiteral("windows.settings(%1)").arg(int(SettingsSection::about))});
}

TEST_F(Delegate, MainMenuMatchesTheTable)
{
    launch(true);
    // The menus are flattened into one list in order: a title, then each item as text, a bar and
    // its shortcut, or "-" for a separator. An item without a shortcut ends in the bar, as "Sho&w
    // All|" does.
    QStringList items;
    for (QMenu* menu : delegate->mainMenus()) {
        items << menu->title();
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text() + u'|' + a->shortcut().toString());
    }
    EXPECT_EQ(items, (QStringList{
                         QStringLiteral("&Tarvo"), QStringLiteral("&About Tarvo|"), QStringLiteral("-"),
                         QStringLiteral("&Settings…|Ctrl+,"), QStringLiteral("-"), QStringLiteral("&Hide Tarvo|Ctrl+H"),
                         QStringLiteral("Hide &Others|Ctrl+Alt+H"), QStringLiteral("Sho&w All|"), QStringLiteral("-"),
                         QStringLiteral("&Quit Tarvo|Ctrl+Q"),
                         QStringLiteral("&Edit"), QStringLiteral("&Undo|Ctrl+Z"), QStringLiteral("&Redo|Ctrl+Shift+Z"),
                         QStringLiteral("-"), QStringLiteral("Cu&t|Ctrl+X"), QStringLiteral("&Copy|Ctrl+C"),
                         QStringLiteral("&Paste|Ctrl+V"), QStringLiteral("Select &All|Ctrl+A"),
                         QStringLiteral("&Window"), QStringLiteral("Tarvo &Settings|Ctrl+0"), QStringLiteral("Mi&nimize|Ctrl+M"),
                     }));
}

// Every menu and item has a key of its own: no two menus of the bar, and no
// two items of one menu, share a letter.
TEST_F(Delegate, MnemonicsAreUniqueWithinEachMenu)
{
    launch(true);
    auto mnemonic = [](const QString& text) {
        // QKeySequence::mnemonic turns "&Edit" into Alt+E and gives an empty sequence when no
        // letter is marked. The expectation records that and carries on, so one run reports every
        // such text.
        const QKeySequence key = QKeySequence::mnemonic(text);
        EXPECT_FALSE(key.isEmpty()) << text.toStdString() << " has no mnemonic";
        return key.toString();
    };
    QStringList bar;
    for (QMenu* menu : delegate->mainMenus()) {
        bar << mnemonic(menu->title());
        QStringList items;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator())
                items << mnemonic(a->text());
        }
        // removeDuplicates returns how many entries it removed, so 0 means that no two were equal.
        // The list starts afresh for each menu, so a letter may recur in different menus, as in
        // "&Settings…" and "Tarvo &Settings".
        EXPECT_EQ(items.removeDuplicates(), 0) << menu->title().toStdString();
    }
    EXPECT_EQ(bar.removeDuplicates(), 0);
}

TEST_F(Delegate, HideAndShowAllPauseAndResume)
{
    launchWithSystemEvents();
    QWidget window;
    window.show();
    // With the real system events in place, this one call has to both hide the widget and pause
    // the model.
    delegate->visibility().hide();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(delegate->model()->visualsPaused());
    delegate->applicationShouldHandleReopen(); // a reopen shows us again
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(delegate->model()->visualsPaused());
}

// Hidden, then the tray's "Settings…" (or any other path) shows one of our
// windows: the hiding ends, the desktop resumes and can be hidden again.
TEST_F(Delegate, ShowingAWindowWhileHiddenUnhides)
{
    launchWithSystemEvents();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.show();
    delegate->visibility().hide();
    // Stops here unless hiding took effect, since the later checks would otherwise hold without
    // any unhiding.
    ASSERT_TRUE(delegate->visibility().isHidden());
    ASSERT_TRUE(delegate->model()->visualsPaused());

    // Created after the hide, so it was not among the windows hidden; showing it must bring back
    // the other one as well.
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Tarvo Settings"));
    settings.show();
    EXPECT_FALSE(delegate->visibility().isHidden());
    EXPECT_TRUE(other.isVisible()) << "the rest comes back as with Show All";
    EXPECT_FALSE(delegate->model()->visualsPaused());

    // A second round shows that the hidden state was fully reset, and that the window which ended
    // the first hiding is now hidden with the rest.
    delegate->visibility().hide();
    EXPECT_TRUE(delegate->visibility().isHidden());
    EXPECT_FALSE(settings.isVisible());
    EXPECT_TRUE(delegate->model()->visualsPaused());
}

TEST_F(Delegate, TheIconIsMadeAsideAndSetInTheSizesAWindowManagerShows)
{
    // The icon belongs to the whole application and may remain from an earlier test, in which case
    // the wait below would end at once.
    QApplication::setWindowIcon(QIcon());
    launch(true);
    ASSERT_NE(delegate->model(), nullptr);
    // The icon may arrive after the launch has returned, so this polls until it is set, up to the
    // limit.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::windowIcon().isNull(); }, generousWaitMs));
    QList<int> sides;
    for (const QSize& size : QApplication::windowIcon().availableSizes())
        sides.append(size.width());
    EXPECT_EQ(sides, (QList<int>{16, 24, 32, 48, 64, 128}));
}

TEST_F(Delegate, MissingIconStillLaunches)
{
    QTemporaryDir empty;
    // An empty directory as the root leaves no icon file to be found there during the launch.
    ResourceLocator::setRootForTesting(empty.path());
    launch(true);
    // The root outlives this test, so the override is withdrawn before the check.
    ResourceLocator::setRootForTesting({});
    EXPECT_NE(delegate->model(), nullptr);
}

} // namespace
