/*
 * Drives the settings window, its tab view and its panes through real Qt widgets and checks what a
 * user would see. Two tests launch an application delegate and hand its menus to the window
 * controller. The others build a model from a harness and pass it to a controller or straight to a
 * pane. Panes exist from construction but build their widgets when first shown, so many checks
 * compare state before and after a show, a click or a turn of the event loop. Widgets need a
 * running QApplication, and geometry is read after events have been processed.
 */
#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/App/AppDelegate.h"
#include "Tarvo/Kit/ClosureButton.h"
#include "Tarvo/SettingsWindow/EffectsSettingsPane.h"
#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"
#include "Tarvo/SettingsWindow/SettingsTabView.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"

#include "support/ScopedResourceRoot.h"
#include "support/Patience.h"
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>
#include <QToolButton>

#include "Tarvo/Utilities/ResourceLocator.h"

namespace {

// Goes first in the argument lists below, where a program's own path sits, so a switch starts at
// index 1.
const QString exe = QStringLiteral("/usr/bin/tarvo");

// The application's main menu is the settings window's menu bar.
TEST(SettingsWindow, ShowsTheMainMenuAsItsMenuBar)
{
    ModelHarness h;
    SettingsData d;
    d.hasOnboarded = true;
    d.launchAtLogin = true;
    // The lambda holds h and d by reference, so both are declared before the delegate and outlive
    // it.
    AppDelegate delegate([&](AppDelegate&) { return h.parts(d); });
    delegate.applicationDidFinishLaunching();
    // The controller takes the model by reference and the menus from the delegate, so it is made
    // after launching has finished and, as the later local, is destroyed before the delegate.
    SettingsWindowController controller(*delegate.model(), {exe}, nullptr, delegate.mainMenus());
    auto* bar = controller.window()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* menu : bar->actions())
        titles << menu->text();
    // The comparison covers order and the ampersands too. The letter after an ampersand is the
    // menu's Alt key, so "&Tarvo" is what makes Alt+T work further down.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Tarvo"), QStringLiteral("&Edit"), QStringLiteral("&Window")}));
    // Kept in a local so that begin() and end() below belong to the same list; actions() returns a
    // new list object on every call.
    const QList<QAction*> items = bar->actions().constFirst()->menu()->actions();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](QAction* a) { return a->text() == u"&About Tarvo"; }));
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](QAction* a) { return a->text() == u"Sho&w All"; }));

    // Alt and a menu's letter open that menu from the keyboard.
    controller.show();
    // Qt matches a menu's Alt key only in the active window, so the key press has to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    QMenu* tarvoMenu = bar->actions().constFirst()->menu();
    QTest::keyClick(controller.window(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tarvoMenu->isVisible(); }, generousWaitMs)) << "Alt+T opened nothing";
    // An open menu is a popup that takes the input, so it is hidden before the window under it is
    // closed.
    tarvoMenu->hide();
    controller.window()->close();
}

// With the settings window open, the Window menu names it once: its own
// command, not a second entry in the list of open windows.
TEST(SettingsWindow, TheWindowMenuNamesTheSettingsWindowOnce)
{
    ModelHarness h;
    SettingsData d;
    d.hasOnboarded = true;
    AppDelegate delegate([&](AppDelegate&) { return h.parts(d); });
    delegate.applicationDidFinishLaunching();
    SettingsWindowController controller(*delegate.model(), {exe}, nullptr, delegate.mainMenus());
    controller.show();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another window"));
    other.show();
    // Index 2 follows the order Tarvo, Edit, Window. value() gives null when the index is out of
    // range, which the next check turns into a failure instead of a crash.
    QMenu* windowMenu = delegate.mainMenus().value(2);
    ASSERT_NE(windowMenu, nullptr);
    ASSERT_EQ(windowMenu->title(), QStringLiteral("&Window"));
    // Qt emits this signal just before a menu opens. Emitting it by hand runs the connected slots
    // without putting a popup on screen; both windows are already shown by then, so a list of open
    // windows can include them.
    Q_EMIT windowMenu->aboutToShow();
    QStringList titles;
    for (QAction* item : windowMenu->actions()) {
        // Separators carry no command. Removing the ampersands from the copied text lets the names
        // match whatever Alt letter an entry has.
        if (!item->isSeparator())
            titles << item->text().remove(u'&');
    }
    // A count of exactly one fails both when the entry is missing and when the window is listed a
    // second time.
    EXPECT_EQ(titles.count(QStringLiteral("Tarvo Settings")), 1) << titles.join(u'|').toStdString();
    EXPECT_EQ(titles.count(QStringLiteral("Another window")), 1) << "other windows are still listed";
    controller.window()->close();
}

// With 6 tabs the valid indexes are 0 to 5, so "5" passes and "6" gives nothing. The value must be
// the whole next argument: "3x", " 3" and the joined "--settings-tab=3" are refused, while a sign
// is allowed. The first switch decides alone, so "9" followed by a second switch with "1" gives
// nothing, not 1.
TEST(SettingsStartTab, ReadsOnlyAValidIndexAfterTheFirstSwitch)
{
    struct Case
    {
        QStringList arguments;
        // Empty means no usable tab was asked for, which differs from tab 0, the result for "-0".
        std::optional<int> tab;
    };
    const QString sw = QStringLiteral("--settings-tab");
    const Case cases[] = {
        {{exe, sw, QStringLiteral("3")}, 3},
        {{exe, sw, QStringLiteral("+3")}, 3},
        {{exe, sw, QStringLiteral("-0")}, 0},
        {{exe, sw, QStringLiteral("5")}, 5},
        {{exe, sw, QStringLiteral("6")}, std::nullopt},
        {{exe, sw, QStringLiteral("-1")}, std::nullopt},
        {{exe, sw, QStringLiteral("abc")}, std::nullopt},
        {{exe, sw, QStringLiteral("3x")}, std::nullopt},
        {{exe, sw, QStringLiteral(" 3")}, std::nullopt},
        {{exe, sw, QStringLiteral("+")}, std::nullopt},
        {{exe, sw, QString()}, std::nullopt},
        {{exe, sw, QStringLiteral("99999999999999999999")}, std::nullopt},
        {{exe, sw, QStringLiteral("4294967299")}, std::nullopt}, // wraps to 3 in 32 bits
        {{exe, sw}, std::nullopt},
        {{exe, QStringLiteral("--settings-tab=3")}, std::nullopt},
        {{exe, sw, QStringLiteral("4"), sw, QStringLiteral("1")}, 4},
        {{exe, sw, QStringLiteral("9"), sw, QStringLiteral("1")}, std::nullopt},
        {{exe}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsWindowController::startTab(c.arguments, 6), c.tab) << c.arguments.join(u' ').toStdString();
}

TEST(SettingsSections, IdentifiersRoundTripInTabOrder)
{
    const QStringList ids = {QStringLiteral("general"), QStringLiteral("weather"), QStringLiteral("scenes"),
                             QStringLiteral("effects"), QStringLiteral("sound"),   QStringLiteral("about")};
    // Stops the test on a length mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(SettingsWindowController::allSections().size(), ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        const SettingsSection s = SettingsWindowController::allSections()[i];
        EXPECT_EQ(SettingsWindowController::identifier(s), ids[i]);
        EXPECT_EQ(SettingsWindowController::section(ids[i]), s);
    }
    // Lookup is case-sensitive: "about" is found above, "About" is not.
    EXPECT_EQ(SettingsWindowController::section(QStringLiteral("About")), std::nullopt);
    EXPECT_EQ(SettingsWindowController::section(QString()), std::nullopt);
}

struct WindowCase
{
    QStringList arguments;
    // The tab expected right after construction. An unusable index such as 6 falls back to 0, as
    // does having no switch.
    int selected;
};

TEST(SettingsWindow, StartSwitchSelectsTheTabOnceAndShowOverridesIt)
{
    const QString sw = QStringLiteral("--settings-tab");
    const WindowCase cases[] = {
        {{exe, sw, QStringLiteral("3")}, 3},
        {{exe, sw, QStringLiteral("6")}, 0},
        {{exe, sw, QStringLiteral("4"), sw, QStringLiteral("1")}, 4},
        {{exe}, 0},
    };
    for (const WindowCase& c : cases) {
        // A fresh harness and controller for every case, so the about tab selected by one case
        // cannot carry over to the next.
        PaneHarness h;
        SettingsWindowController controller(h.model(), c.arguments);
        EXPECT_EQ(controller.tabs()->selectedIndex(), c.selected);
        controller.show();
        EXPECT_EQ(controller.tabs()->selectedIndex(), c.selected) << "show() without a section keeps the tab";
        controller.show(SettingsSection::about);
        EXPECT_EQ(controller.tabs()->selectedIndex(), 5);
        controller.window()->close();
        // Reopening must not apply the switch again: in the first case the tab goes from 3 to 5
        // and has to stay 5.
        controller.show();
        EXPECT_EQ(controller.tabs()->selectedIndex(), 5);
        controller.window()->close();
    }
}

TEST(SettingsWindow, HasTheTabsTitleAndSizes)
{
    PaneHarness h;
    SettingsWindowController controller(h.model(), {exe});
    QWidget* window = controller.window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvo Settings"));
    EXPECT_EQ(window->minimumSize(), QSize(940, 560));
    EXPECT_GE(window->width(), 920);
    EXPECT_EQ(window->height(), 640);
    // Without this attribute closing merely hides the window, so the controller can show it again
    // and pointers to its panes stay valid.
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    const QStringList labels = {QStringLiteral("General"), QStringLiteral("Weather"), QStringLiteral("Scenes"),
                                QStringLiteral("Effects"), QStringLiteral("Sound"),   QStringLiteral("About")};
    ASSERT_EQ(controller.tabs()->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(controller.tabs()->tabButton(i)->text(), labels[i]);
        EXPECT_FALSE(controller.tabs()->tabButton(i)->icon().isNull()) << i;
    }
    // The cast gives null for any other pane type, which ties the label "Effects" at index 3 to
    // the pane behind it.
    EXPECT_NE(qobject_cast<EffectsSettingsPane*>(controller.tabs()->pane(3)), nullptr);
}

TEST(SettingsWindow, PanesBuildOnceOnFirstShowAndKeepTheirState)
{
    PaneHarness h;
    SettingsWindowController controller(h.model(), {exe});
    SettingsTabView* tabs = controller.tabs();
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_FALSE(tabs->pane(i)->isViewLoaded()) << "nothing is built before the window is wanted";

    controller.show();
    EXPECT_TRUE(tabs->pane(0)->isViewLoaded());
    EXPECT_FALSE(tabs->pane(2)->isViewLoaded());

    // Clicking the tab button switches the pane.
    tabs->tabButton(1)->click();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    auto* field = tabs->pane(1)->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("Oslo"));
    // The search is recursive, so a second build that added widgets anywhere in the pane would
    // raise this count. One that replaced them could keep the count but would lose the typed
    // "Oslo", which is checked as well.
    const int childrenAfterBuild = int(tabs->pane(1)->findChildren<QWidget*>().size());

    // Every round leaves the weather pane, closes the window and reopens it on weather, covering
    // both ways a pane is hidden and shown again.
    for (int round = 0; round < 3; ++round) {
        controller.show(SettingsSection::general);
        controller.window()->close();
        controller.show(SettingsSection::weather);
    }
    EXPECT_EQ(tabs->pane(1)->findChildren<QWidget*>().size(), childrenAfterBuild) << "no second build";
    EXPECT_EQ(field->text(), QStringLiteral("Oslo"));
    EXPECT_EQ(QApplication::focusWidget() == field, false) << "no field starts focused";
    controller.window()->close();
}

// The first opening is spread over turns of the event loop, so that no
// turn holds it all: the pane it opens on is built first, then the native
// window and a paint off screen, and only then is the window shown, so it is
// never seen half built. The last section asked for meanwhile wins; a ready
// window opens at once.
TEST(SettingsWindow, FirstOpeningIsSpreadOverTurnsAndShowsNothingHalfBuilt)
{
    PaneHarness h;
    SettingsWindowController controller(h.model(), {exe, QStringLiteral("--settings-tab"), QStringLiteral("2")});
    SettingsTabView* tabs = controller.tabs();
    QWidget* window = controller.window();
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_FALSE(tabs->pane(2)->isViewLoaded()) << "built when the window is wanted, not when it is made";

    controller.showWhenReady();
    // Replaces the pending choice: the window was made on tab 2, and it must now open on 3 without
    // ever building 2.
    controller.showWhenReady(SettingsSection::effects);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(tabs->pane(3)->isViewLoaded());
    // Each pass runs what the one before it posted.
    QList<std::pair<bool, bool>> seen; // pane built, window shown
    // The limit of 20 passes ends the loop if the window never appears; the check after it then
    // reports the failure.
    while (!window->isVisible() && seen.size() < 20) {
        PaneHarness::pass();
        seen.append({tabs->pane(3)->isViewLoaded(), window->isVisible()});
    }
    ASSERT_TRUE(window->isVisible());
    // Three samples at least make the first and the next-to-last separate turns: pane built, still
    // hidden, then shown. With two, both checks below would read the same entry.
    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen.first(), std::make_pair(true, false)) << "the pane is built on a turn of its own";
    EXPECT_EQ(seen[seen.size() - 2], std::make_pair(true, false));
    EXPECT_TRUE(controller.isReady());
    EXPECT_EQ(tabs->selectedIndex(), 3);
    EXPECT_FALSE(tabs->pane(2)->isViewLoaded()) << "only the pane it opens on";

    window->close();
    PaneHarness::pass();
    // No pass runs between this call and the checks, so the window must become visible inside the
    // call itself.
    controller.showWhenReady(SettingsSection::about);
    EXPECT_TRUE(window->isVisible()) << "a ready window opens at once";
    EXPECT_EQ(tabs->selectedIndex(), 5);
    EXPECT_TRUE(tabs->pane(5)->isViewLoaded());
    window->close();
}

// The pane frame: content stretches to the width and only ever scrolls
// vertically.
class TallPane : public SettingsPaneViewController
{
public:
    using SettingsPaneViewController::SettingsPaneViewController;
    // These three stay null until buildContent() has run, so tests read them after the view is
    // loaded.
    QWidget* block = nullptr;
    QPushButton* link = nullptr;
    QPushButton* badLink = nullptr;

protected:
    void buildContent() override
    {
        block = new QWidget;
        // Far taller than the 500 pixel pane in the scrolling test, so there is something to
        // scroll.
        block->setMinimumHeight(2000);
        addFullWidth(block);
        link = linkButton(QStringLiteral("site"), QStringLiteral("https://example.org/en"));
        badLink = linkButton(QStringLiteral("broken"), QStringLiteral("not a url"));
        addNatural(link);
        addNatural(badLink);
    }
};

TEST(SettingsPane, ScrollsVerticallyAndStretchesFullWidthBlocks)
{
    PaneHarness h;
    TallPane pane(h.model());
    pane.resize(700, 500);
    pane.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane.isViewLoaded());
    QScrollArea* scroll = pane.scrollArea();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    const int viewport = scroll->viewport()->width();
    // 56 is both side margins together: a 700 wide viewport leaves a 644 wide block, and 1100
    // leaves 1044.
    EXPECT_EQ(pane.block->width(), viewport - 56);
    // The bar floats over the margin: the column keeps the pane's width
    // less both margins whether or not there is anything to scroll.
    EXPECT_EQ(viewport, pane.width());

    pane.resize(1100, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.block->width(), scroll->viewport()->width() - 56);
    // Added with addNatural(), the button keeps its own width; stretched like the block it would
    // be 1044 wide here.
    EXPECT_LT(pane.link->width(), 200) << "natural width";
}

// Records the addresses it is handed. Qt calls the handler by slot name, which needs Q_OBJECT and
// the moc include at the end.
struct UrlCatcher : QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

TEST(SettingsPane, LinkButtonOpensOnlyAddressesThatParse)
{
    PaneHarness h;
    UrlCatcher catcher;
    // Sends https addresses to the catcher, so the click opens no browser. The string must match
    // the slot's name.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    TallPane pane(h.model());
    // Builds the buttons without showing the pane; click() works on a hidden button.
    pane.loadViewIfNeeded();
    pane.badLink->click();
    EXPECT_TRUE(catcher.opened.isEmpty());
    pane.link->click();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl(QStringLiteral("https://example.org/en")));
    // The registration is process-wide and the catcher is a local, so it is removed before the
    // test returns.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// Every pane at the window's smallest size: nothing reaches past the
// column's right edge. With TARVO_SETTINGS_SHOTS set, each pane is also
// saved there as a picture to look at.
TEST(SettingsWindow, NoPaneOverflowsSidewaysAtTheSmallestSize)
{
    const QString shots = qEnvironmentVariable("TARVO_SETTINGS_SHOTS");
    // Pictures to look at want the generated scene thumbnails.
    const QString assets = qEnvironmentVariable("TARVO_SETTINGS_SHOTS_ASSETS");
    // Stays empty unless the assets variable is set. Declared before the harness, it is in place
    // while the model and panes are built and is released after them.
    std::optional<ScopedResourceRoot> resources;
    if (!assets.isEmpty())
        resources.emplace(assets);
    PaneHarness h;
    // A forecast with more hours than there are tiles, so the Weather pane
    // shows its fullest layout...
    // ...under a place name longer than any column.
    WeatherSnapshot weather = snapshot(WeatherKind::snow);
    weather.cityName = QStringLiteral("Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch");
    // Hours run from one to eight after the fetch time and temperatures from -3 to 4, so both
    // signs appear. Indexing by i needs at least eight weather kinds.
    for (int i = 0; i < 8; ++i) {
        HourlyForecast hour;
        hour.time = weather.fetchedAt.addSecs(3600 * (i + 1));
        hour.temperatureC = -3.0 + i;
        hour.kind = WeatherKind::allCases()[i];
        weather.hourly << hour;
    }
    // The refresh comes first so that there is a request for the next line to answer.
    h.model().refreshWeather();
    h.harness.forecast->succeed(weather);
    SettingsWindowController controller(h.model(), {exe});
    controller.show();
    // The screen (TARVO_TEST_SCREEN) holds the smallest size the window
    // is made for; a smaller screen would fit the window below it.
    ASSERT_EQ(controller.window()->minimumSize(),
              QSize(SettingsWindowController::minimumWidth, SettingsWindowController::minimumHeight));
    controller.window()->resize(controller.window()->minimumSize());
    for (int i = 0; i < controller.tabs()->count(); ++i) {
        controller.tabs()->setSelectedIndex(i);
        QCoreApplication::processEvents();
        PaneHarness::pass();
        SettingsPaneViewController* pane = controller.tabs()->pane(i);
        QWidget* document = pane->document();
        // QRect::right() is left plus width minus one, so a child that exactly fills the column
        // ends one pixel inside this limit.
        const int right = document->width() - SettingsPaneViewController::trailingInset;
        for (QWidget* child : document->findChildren<QWidget*>()) {
            // The search also returns nested widgets, whose geometry is relative to their own
            // parent. Only direct children share the document's coordinates, and hidden ones take
            // no space worth checking.
            if (!child->isVisibleTo(document) || child->parentWidget() != document)
                continue;
            EXPECT_LE(child->geometry().right(), right) << i << " " << child->metaObject()->className();
        }
        // Needed beside the edge check: if content forced the document wider, the limit above
        // would move with it, but the scroll range would no longer be 0.
        EXPECT_EQ(pane->scrollArea()->horizontalScrollBar()->maximum(), 0) << i;
        if (!shots.isEmpty()) {
            QTest::qWait(SettingsTabView::fadeMs + 100); // only when taking pictures: let the fade end
            // The first picture is the window as seen, the second the pane's whole scrolled
            // content. save() creates no directories, so the target must already exist.
            controller.window()->grab().save(QDir(shots).filePath(QStringLiteral("pane-%1.png").arg(i)));
            pane->document()->grab().save(QDir(shots).filePath(QStringLiteral("pane-%1-full.png").arg(i)));
        }
    }
    controller.window()->close();
}

} // namespace

#include "SettingsWindowTests.moc"
