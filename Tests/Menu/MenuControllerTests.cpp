// The status menu rebuilt from the state, its actions, and the status title.
#include "Menu/FakeMenuModel.h"

#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/SymbolIcon.h"
#include "Tarvo/Menu/MenuController.h"
#include "platform/x11/X11Display.h"
#include "Tarvo/Menu/MenuHeaderView.h"
#include "Tarvo/Menu/MenuText.h"
#include "Tarvo/Menu/SliderRow.h"
#include "support/Patience.h"
#include "support/ProcessDisplay.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// What an item shows: "&&" is how a literal "&" is written in a menu text.
QString shown(const QAction* action)
{
    // A lone "&", which marks a mnemonic, is kept, so a title with one would have to be looked up
    // with it. "Snow && Co" comes back as "Snow & Co".
    QString text = action->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

// The menu as a list: titles, "-" for separators, "[view]" for custom rows.
QStringList outline(const QMenu* menu)
{
    QStringList rows;
    // The separator test comes first, then custom rows without a text. A custom row that has a
    // text is listed by it, so the slider appears as "Volume" and the banner by its words, while
    // the header card becomes "[view]".
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            rows << QStringLiteral("-");
        else if (qobject_cast<const QWidgetAction*>(action) && action->text().isEmpty())
            rows << QStringLiteral("[view]");
        else
            rows << shown(action);
    }
    return rows;
}

// Finds the first item of this menu whose shown text is exactly the title, without looking into
// submenus. It gives null when there is none, so a test that uses the result directly needs the
// item to be there.
QAction* item(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (shown(action) == title)
            return action;
    }
    return nullptr;
}

// Null means either that the title is missing or that its item opens no submenu. The callers that
// look inside check the result first or rely on the submenu being there.
QMenu* submenu(const QMenu* menu, const QString& title)
{
    QAction* parent = item(menu, title);
    return parent ? parent->menu() : nullptr;
}

// Looks at this menu's own items, in menu order. A tick inside a submenu has to be asked of that
// submenu.
QStringList ticked(const QMenu* menu)
{
    QStringList rows;
    for (const QAction* action : menu->actions()) {
        if (action->isCheckable() && action->isChecked())
            rows << shown(action);
    }
    return rows;
}

// Works because a slider row's action carries the title as its text, though the row draws itself.
// A missing title, a plain item or a row with another widget all end as null, since qobject_cast
// passes null through.
SliderRow* sliderRow(const QMenu* menu, const QString& title)
{
    auto* action = qobject_cast<QWidgetAction*>(item(menu, title));
    return action ? qobject_cast<SliderRow*>(action->defaultWidget()) : nullptr;
}

// The city differs from the stored "Madrid", so a text that took its place name from the forecast
// would show. Fields not set here keep their defaults.
WeatherSnapshot forecastOf(WeatherKind kind, double celsius)
{
    WeatherSnapshot snapshot;
    snapshot.cityName = QStringLiteral("Oslo");
    snapshot.kind = kind;
    snapshot.temperatureC = celsius;
    return snapshot;
}

// One round may run a handler that queues further work, and the next rounds pick that up. It does
// not wait for time to pass, so it suits queued calls and not timers with a delay.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class MenuControllerTest : public ::testing::Test
{
protected:
    // The controller gets a reference to the model, so the model must be constructed before it and
    // outlive it.
    MenuControllerTest()
        : controller(model, processDisplay(), {QStringLiteral("tarvo")})
    {
    }

    // Changes the stored settings and then lets queued work run, so that a test sees what the
    // controller does by itself after a change. Tests that rebuild explicitly afterwards may call
    // store.update directly.
    void change(const std::function<void(SettingsData&)>& f)
    {
        model.store.update(f);
        settle();
    }

    // Rebuilds unconditionally, unlike prepareMenu, which may keep the popup it has. Tests look
    // their items up again after a call instead of holding on to earlier ones.
    QMenu* built()
    {
        controller.rebuildMenu();
        return controller.menu();
    }

    // Declared before the controller: members are built in this order and destroyed in reverse, so
    // the controller never outlives the model it refers to.
    FakeMenuModel model;
    MenuController controller;
};

} // namespace

TEST_F(MenuControllerTest, ThePopupHoldsEveryItemInOrder)
{
    // The default state: no banner, no update on offer, no focus running. The slider is listed as
    // "Volume" because its action has a text; the header has none.
    const QStringList expected = {
        "[view]", "Refresh weather", "-", "Scene…", "Weather effect", "Intensity", "-", "Living desktop", "Sound",
        "Volume", "Effects on desktop only", "Snow accumulation", "Window avalanche", "Tarvo Mode", "-",
        "Start 25-minute focus", "-", "Report a bug…", "Yeti visits", "Santa flybys", "Shooting stars", "Settings…",
        "Quit Tarvo"};
    QMenu* menu = built();
    EXPECT_EQ(outline(menu), expected);

    // The header is the one view, reused, and cannot be chosen.
    auto* headerItem = qobject_cast<QWidgetAction*>(menu->actions().first());
    ASSERT_NE(headerItem, nullptr);
    EXPECT_FALSE(headerItem->isEnabled());
    EXPECT_TRUE(headerItem->defaultWidget()->isAncestorOf(controller.header()));
    // The card lies inside a wrapper with a margin of 10 at the sides and 6 above and below: 10 +
    // 280 + 10 = 300 wide and 6 + 96 + 6 = 108 high.
    EXPECT_EQ(controller.header()->pos(), QPoint(10, 6));
    EXPECT_EQ(headerItem->defaultWidget()->minimumSize(), QSize(300, 108));
    MenuHeaderView* header = controller.header();
    // The second build must keep the header widget alive while it refills the menu. The checks
    // below go on using the same menu pointer, so the QMenu itself has to survive a rebuild too.
    built();
    EXPECT_EQ(controller.header(), header);

    EXPECT_EQ(outline(submenu(menu, "Weather effect")),
              QStringList({"Automatic (forecast)", "-", "Snow", "Rain", "Storm", "Mist", "Leaves", "Petals",
                           "Fireflies", "Clouds", "Clear"}));
    EXPECT_EQ(outline(submenu(menu, "Intensity")), QStringList({"Calm", "Normal", "Lively"}));
    EXPECT_EQ(outline(submenu(menu, "Tarvo Mode")),
              QStringList({"Off", "23:00–05:00", "Always", "-", "Preview for 30 seconds", "-", "Size", "Opacity",
                           "Temperature"}));

    // Symbols and keys.
    const QList<std::pair<QString, QString>> symbols = {
        {"Refresh weather", "arrow.clockwise"}, {"Scene…", "photo.on.rectangle.angled"},
        {"Intensity", "slider.horizontal.3"}, {"Living desktop", "display"}, {"Sound", "speaker.wave.2"},
        {"Effects on desktop only", "rectangle.inset.filled"}, {"Snow accumulation", "macwindow"},
        {"Window avalanche", "snowflake"}, {"Tarvo Mode", "moon"}, {"Start 25-minute focus", "timer"},
        {"Report a bug…", "ladybug"}, {"Yeti visits", "pawprint"}, {"Santa flybys", "gift"},
        {"Shooting stars", "sparkles"}, {"Settings…", "gearshape"}, {"Quit Tarvo", "power"}};
    // An ASSERT that fails in this loop ends the whole test, because the lines after it use the
    // action it guards.
    for (const auto& [title, symbol] : symbols) {
        QAction* action = item(menu, title);
        ASSERT_NE(action, nullptr) << title.toStdString();
        // The symbol's name is read from a property on the action, since the finished icon holds a
        // picture and cannot tell which symbol it was drawn from.
        EXPECT_EQ(action->property("symbol").toString(), symbol) << title.toStdString();
        EXPECT_FALSE(action->icon().isNull()) << title.toStdString();
        // The kit's own drawing at the one menu size, whatever icon theme
        // the desktop runs: never a theme glyph of unknown colour and size.
        EXPECT_TRUE(action->icon().name().isEmpty()) << title.toStdString();
        const QList<QSize> sizes = action->icon().availableSizes();
        ASSERT_EQ(sizes.size(), 1) << title.toStdString();
        // Compared in device independent units, so a screen scale does not matter: a picture of 32
        // pixels at a ratio of 2 counts as 16.
        const QImage picture = action->icon().pixmap(sizes[0]).toImage();
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(SymbolIcon::menuSide, SymbolIcon::menuSide));
    }
    EXPECT_EQ(item(menu, "Refresh weather")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(item(menu, "Settings…")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(item(menu, "Quit Tarvo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Default switches as ticks.
    EXPECT_EQ(ticked(menu), QStringList({"Living desktop", "Sound", "Snow accumulation", "Yeti visits",
                                         "Santa flybys", "Shooting stars"}));
}

TEST_F(MenuControllerTest, TheOrdinaryMenuHasTheSameCommandsAsPlainItems)
{
    // The pointer is taken before the rebuild and used after it, so the rebuild must refill this
    // menu and not replace it.
    QMenu* plain = controller.plainMenu();
    controller.rebuildPlainMenu();
    const QStringList rows = outline(plain);
    ASSERT_GE(rows.size(), 4);
    // The card becomes two disabled text lines and a separator. Without a forecast the place line
    // is the city alone; with one it also names the weather.
    EXPECT_EQ(rows.mid(0, 4), QStringList({"Choose a city to follow the sky", "Madrid", "-", "Refresh weather"}));
    EXPECT_FALSE(item(plain, "Madrid")->isEnabled());
    EXPECT_FALSE(item(plain, "Choose a city to follow the sky")->isEnabled());
    // A slider's title carries its value here, so looking a submenu up by title also checks the
    // value shown.
    EXPECT_TRUE(rows.contains("Volume: 55%"));
    EXPECT_FALSE(rows.contains("[view]"));
    for (const QAction* action : plain->actions())
        EXPECT_EQ(qobject_cast<const QWidgetAction*>(action), nullptr) << shown(action).toStdString();

    // A slider becomes its steps under a title with the value; no step
    // claims a value the title does not show.
    QMenu* volume = submenu(plain, "Volume: 55%");
    ASSERT_NE(volume, nullptr);
    // One entry more than there are steps, because both ends, 0% and 100%, can be chosen.
    EXPECT_EQ(volume->actions().size(), MenuController::plainSliderSteps + 1);
    // The default of 55% falls between two steps, so none is ticked.
    EXPECT_EQ(ticked(volume), QStringList());
    item(volume, "20%")->trigger();
    EXPECT_DOUBLE_EQ(model.store.data().volume, 0.2);
    // The volume reaches the model by a call of its own, once, and the settings are not applied as
    // a whole. The night mode's steps below do apply.
    EXPECT_EQ(model.volumes, std::vector<double>{0.2});
    EXPECT_EQ(model.count("apply"), 0);

    QMenu* night = submenu(plain, "Tarvo Mode");
    ASSERT_NE(night, nullptr);
    QMenu* warmth = submenu(night, "Temperature: 70% warm");
    ASSERT_NE(warmth, nullptr);
    item(warmth, "30% warm")->trigger();
    EXPECT_DOUBLE_EQ(model.store.data().vignetteWarmth, 0.3);
    // Exactly one: the volume step above added none, so this apply comes from the warmth step.
    EXPECT_EQ(model.count("apply"), 1);
}

TEST_F(MenuControllerTest, ThePopupFitsTheRoomOfItsScreen)
{
    QMenu* menu = built();
    // Polishing gives the menu its final style before it is measured. Without it the height taken
    // now could differ from the one measured later, and every room below is counted from it.
    menu->ensurePolished();
    const int whole = menu->sizeHint().height();
    const QString weatherLine = QStringLiteral("Choose a city to follow the sky");
    // Measured once: the popup with the header as two text lines, and with
    // the items alone.
    controller.fitMenu(whole - (MenuController::headerHeight - MenuController::compactHeaderHeight) - 1);
    ASSERT_EQ(controller.headerFit(), MenuController::HeaderFit::textLines);
    const int withLines = menu->sizeHint().height();
    // One pixel too little for the two lines, so they go as well and what is left is the height of
    // the items alone.
    controller.fitMenu(withLines - 1);
    ASSERT_EQ(controller.headerFit(), MenuController::HeaderFit::none);
    const int itemsAlone = menu->sizeHint().height();
    // The heights must be strictly ordered for the table to mean anything. If the popup with lines
    // were not shorter than the one with the shortest card, the room "just the lines" would get a
    // card instead.
    ASSERT_LT(itemsAlone, withLines);
    ASSERT_LT(withLines, whole - (MenuController::headerHeight - MenuController::compactHeaderHeight));

    using Fit = MenuController::HeaderFit;
    // The rows run in order on one controller, so each starts from the form the row before left. A
    // compact card gives up exactly the missing pixels: at whole - 10 it is 96 - 10 = 86 high, at
    // whole - 1 it is 95.
    const struct
    {
        const char* name;
        int room;
        Fit fit;
        int cardHeight; // the card's height when it shows
        QStringList first; // the popup's first rows
    } cases[] = {
        {"room to spare", whole + 200, Fit::full, 96, {"[view]", "Refresh weather"}},
        {"just room", whole, Fit::full, 96, {"[view]", "Refresh weather"}},
        {"a little short", whole - 10, Fit::compact, 86, {"[view]", "Refresh weather"}},
        {"the shortest band", whole - 30, Fit::compact, 66, {"[view]", "Refresh weather"}},
        {"shorter than the band", whole - 31, Fit::textLines, 0, {weatherLine, "Madrid", "Refresh weather"}},
        {"just the lines", withLines, Fit::textLines, 0, {weatherLine, "Madrid", "Refresh weather"}},
        {"the items alone", withLines - 1, Fit::none, 0, {"Refresh weather", "-"}},
        {"not even the items", itemsAlone / 2, Fit::none, 0, {"Refresh weather", "-"}},
        // and back, from the smallest form to the whole card
        {"room again", whole + 1, Fit::full, 96, {"[view]", "Refresh weather"}},
        {"a little short again", whole - 1, Fit::compact, 95, {"[view]", "Refresh weather"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.fitMenu(c.room);
        EXPECT_EQ(controller.headerFit(), c.fit);
        EXPECT_EQ(outline(menu).mid(0, int(c.first.size())), c.first);
        // Leaves out the one row whose room is half of what the items need; there the popup cannot
        // fit whatever the header does. The room of withLines - 1 is still checked, as itemsAlone
        // is smaller than withLines.
        if (c.fit != Fit::none || c.room >= itemsAlone) {
            EXPECT_LE(menu->sizeHint().height(), c.room); // every item shows without scrolling
        }
        // Nothing else moved: the last items are there.
        EXPECT_EQ(outline(menu).mid(outline(menu).size() - 2), QStringList({"Settings…", "Quit Tarvo"}));
        // A height of 0 in the table stands for a form without a card, where the size checks do
        // not apply.
        if (c.cardHeight) {
            EXPECT_EQ(controller.header()->size(), QSize(280, c.cardHeight));
            EXPECT_EQ(controller.header()->pos(), QPoint(10, 6));
            auto* cardItem = qobject_cast<QWidgetAction*>(menu->actions().first());
            ASSERT_NE(cardItem, nullptr);
            EXPECT_FALSE(cardItem->isEnabled());
            // The wrapper shrinks with the card and keeps its margins of 6 and 6: a card of 66
            // gives a row of 78. If it kept the full height, the popup would gain no room.
            EXPECT_EQ(cardItem->defaultWidget()->minimumSize(), QSize(300, c.cardHeight + 12));
            // The three lines stay apart on the card.
            MenuHeaderView* header = controller.header();
            // bottom() is the last pixel row inside a label, top + height - 1, so a label at 8
            // with a height of 16 ends at 23.
            EXPECT_LE(header->titleLabel()->geometry().bottom(), header->weatherLabel()->geometry().top());
            EXPECT_LE(header->weatherLabel()->geometry().bottom(), header->placeLabel()->geometry().top());
            EXPECT_LE(header->placeLabel()->geometry().bottom(), c.cardHeight);
        } else if (c.fit == Fit::textLines) {
            // The lines are there to be read, so neither can be chosen.
            EXPECT_FALSE(item(menu, weatherLine)->isEnabled());
            EXPECT_FALSE(item(menu, "Madrid")->isEnabled());
        }
    }

    // With a banner, the header's rows stay after it.
    model.banner = QStringLiteral("Winter sale");
    // The rooms below are still counted from the heights without a banner, so the banner takes
    // part of them. That is why the expected place of "Refresh weather" depends on the form the
    // controller reports and not on the room.
    built();
    for (const int room : {whole - 31, itemsAlone, whole + 500}) {
        controller.fitMenu(room);
        const QStringList rows = outline(menu);
        EXPECT_EQ(rows.first(), "Winter sale") << room;
        // The banner is row 0. Two text lines then put the refresh at 3, no header at 1, and the
        // card, full or compact, at 2.
        EXPECT_EQ(rows.indexOf("Refresh weather"),
                  controller.headerFit() == Fit::textLines ? 3 : controller.headerFit() == Fit::none ? 1 : 2)
            << room;
    }
    // The last room, whole + 500, has space for the banner and the full card, so the form is back
    // to full before the banner goes.
    EXPECT_EQ(controller.headerFit(), Fit::full);
    model.banner.reset();

    // An opening fits the popup to the screen it opens on (the test screen
    // here): every item shows whenever the items alone fit.
    built();
    // Unlike the calls above, prepareMenu is given no room and has to find it from the screen.
    controller.prepareMenu();
    // The available geometry leaves out what panels reserve, so it can be less than the screen's
    // height.
    const int room = QGuiApplication::primaryScreen()->availableGeometry().height();
    if (itemsAlone <= room) {
        EXPECT_LE(menu->sizeHint().height(), room);
    }
    // An equality and not an implication: the full card must show when it fits, and must not when
    // it does not.
    EXPECT_EQ(controller.headerFit() == Fit::full, whole <= room);
}

TEST_F(MenuControllerTest, TheOrdinaryMenuTicksAStepOnlyWhenTheTitleShowsIt)
{
    // The tick goes by the rounded percentage and not by the nearest step: 0.64 is near 60% and
    // 0.03 near 0%, yet neither ticks anything, because the title says 64% and 3%.
    const struct
    {
        double volume;
        const char* title;
        QStringList ticked;
    } cases[] = {
        {0.55, "Volume: 55%", {}},
        {0.6, "Volume: 60%", {"60%"}},
        // Shown as 60 % in the title, so the 60 % step is the value shown.
        {0.6004, "Volume: 60%", {"60%"}},
        {0.64, "Volume: 64%", {}},
        {0.0, "Volume: 0%", {"0%"}},
        {1.0, "Volume: 100%", {"100%"}},
        {0.03, "Volume: 3%", {}},
    };
    for (const auto& c : cases) {
        change([&](SettingsData& d) { d.volume = c.volume; });
        controller.rebuildPlainMenu();
        // The title changes with the value, so the submenu is looked up anew for each case, and a
        // wrong title fails here as null.
        QMenu* volume = submenu(controller.plainMenu(), QString::fromUtf8(c.title));
        ASSERT_NE(volume, nullptr) << c.title;
        EXPECT_EQ(ticked(volume), c.ticked) << c.title;
    }
    // The same for the night mode's steps: 70 % warm is a step.
    QMenu* night = submenu(controller.plainMenu(), "Tarvo Mode");
    ASSERT_NE(night, nullptr);
    QMenu* warmth = submenu(night, "Temperature: 70% warm");
    ASSERT_NE(warmth, nullptr);
    EXPECT_EQ(ticked(warmth), QStringList({"70% warm"}));
}

namespace {

// One state of the model and what a menu must show for it. The same case runs against several
// menus, so its check must hold for both kinds or branch on plain.
struct RebuildCase
{
    const char* name;
    // Runs either before the controller exists or after it has prepared a popup. Some cases set
    // fields without emitting a signal, so the next preparation has to notice the change by
    // reading the model.
    std::function<void(FakeMenuModel&)> arrange;
    // Checked on the popup (plain false) and on the ordinary menu (plain true).
    std::function<void(QMenu* menu, bool plain, FakeMenuModel& model)> check;
};

} // namespace

TEST_F(MenuControllerTest, RebuildFollowsTheState)
{
    const std::vector<RebuildCase> cases = {
        {"a banner comes first, its text literal",
         [](FakeMenuModel& m) { m.banner = QStringLiteral("Snow & Co <b>sale</b>"); },
         [](QMenu* menu, bool plain, FakeMenuModel& m) {
             QAction* first = menu->actions().first();
             // The "&" is doubled so that the menu does not take it for a mnemonic and swallow it.
             // The tags stay as they are and must not turn into formatting.
             EXPECT_EQ(first->text(), QStringLiteral("Snow && Co <b>sale</b>"));
             if (!plain) {
                 auto* bannerItem = qobject_cast<QWidgetAction*>(first);
                 ASSERT_NE(bannerItem, nullptr);
                 // The banner is 94 high and has the header card's margins, 12 in all, which makes
                 // the row 106.
                 EXPECT_EQ(bannerItem->defaultWidget()->minimumSize(), QSize(300, 94 + 12));
                 EXPECT_TRUE(outline(menu).at(1) == QStringLiteral("[view]"));
             }
             first->trigger();
             EXPECT_EQ(m.count("openPromotion"), 1);
         }},
        {"a promotion that ran out is cleared before the menu is built",
         [](FakeMenuModel& m) {
             m.banner = QStringLiteral("Old offer");
             m.bannerExpired = true;
         },
         [](QMenu* menu, bool plain, FakeMenuModel& m) {
             // At least once and not exactly once, since the way that builds ahead prepares the
             // popup twice.
             EXPECT_GE(m.count("expire"), 1);
             EXPECT_EQ(item(menu, "Old offer"), nullptr);
             if (!plain) {
                 EXPECT_EQ(outline(menu).first(), QStringLiteral("[view]"));
             }
         }},
        {"loading disables the refresh",
         [](FakeMenuModel& m) { m.loading = true; },
         [](QMenu* menu, bool, FakeMenuModel&) {
             // The item is renamed while loading, so the old title must be gone as well as the new
             // one present.
             EXPECT_EQ(item(menu, "Refresh weather"), nullptr);
             QAction* refresh = item(menu, "Updating weather…");
             ASSERT_NE(refresh, nullptr);
             EXPECT_FALSE(refresh->isEnabled());
         }},
        {"automatic effect: only Automatic ticked, the forecast's symbol on the parent",
         [](FakeMenuModel& m) { m.forecast = forecastOf(WeatherKind::rain, 4); },
         [](QMenu* menu, bool, FakeMenuModel&) {
             // The forecast chooses rain, yet "Rain" is not ticked: a tick marks what the user
             // chose, and the parent's symbol tells what the forecast brings.
             EXPECT_EQ(ticked(submenu(menu, "Weather effect")), QStringList({"Automatic (forecast)"}));
             EXPECT_EQ(item(menu, "Weather effect")->property("symbol").toString(), QStringLiteral("cloud.rain"));
         }},
        {"automatic effect without a forecast shows the snowflake",
         [](FakeMenuModel&) {},
         [](QMenu* menu, bool, FakeMenuModel&) {
             EXPECT_EQ(item(menu, "Weather effect")->property("symbol").toString(), QStringLiteral("snowflake"));
         }},
        {"a pinned effect is the only tick",
         [](FakeMenuModel& m) { m.store.update([](SettingsData& d) { d.effectOverride = EffectID::storm; }); },
         [](QMenu* menu, bool, FakeMenuModel&) {
             // A pinned effect also takes over the parent's symbol, even without a forecast.
             EXPECT_EQ(ticked(submenu(menu, "Weather effect")), QStringList({"Storm"}));
             EXPECT_EQ(item(menu, "Weather effect")->property("symbol").toString(),
                       QStringLiteral("cloud.bolt.rain"));
         }},
        {"an intensity between two presets ticks both",
         [](FakeMenuModel& m) { m.store.update([](SettingsData& d) { d.intensity = 0.475; }); },
         [](QMenu* menu, bool, FakeMenuModel&) {
             // 0.475 is 0.125 from Calm at 0.35 and 0.125 from Normal at 0.6, and both lie within
             // the tolerance. These ticks are therefore not exclusive.
             EXPECT_EQ(ticked(submenu(menu, "Intensity")), QStringList({"Calm", "Normal"}));
         }},
        {"an intensity far from every preset ticks none",
         [](FakeMenuModel& m) { m.store.update([](SettingsData& d) { d.intensity = 0.2; }); },
         [](QMenu* menu, bool, FakeMenuModel&) { EXPECT_TRUE(ticked(submenu(menu, "Intensity")).isEmpty()); }},
        {"a running focus offers to stop, with the countdown",
         [](FakeMenuModel& m) { m.focusRemaining = 187; },
         [](QMenu* menu, bool, FakeMenuModel& m) {
             // 187 seconds are 3 minutes and 7 seconds, both written with two digits.
             QAction* focus = item(menu, "Stop focus (03:07)");
             ASSERT_NE(focus, nullptr);
             focus->trigger();
             EXPECT_EQ(m.count("stopFocus"), 1);
         }},
        {"an idle focus offers the stored length",
         [](FakeMenuModel& m) { m.store.update([](SettingsData& d) { d.focusMinutes = 0; }); },
         [](QMenu* menu, bool, FakeMenuModel& m) {
             // A stored length of 0 is shown and passed on as it is, with no default put in its
             // place.
             QAction* focus = item(menu, "Start 0-minute focus");
             ASSERT_NE(focus, nullptr);
             focus->trigger();
             EXPECT_TRUE(m.calls.contains("startFocus 0"));
         }},
        {"an update is offered between the focus and the bug report",
         [](FakeMenuModel& m) { m.update = QStringLiteral("2.1.0"); },
         [](QMenu* menu, bool, FakeMenuModel& m) {
             const QStringList rows = outline(menu);
             const qsizetype at = rows.indexOf("Download Tarvo 2.1.0…");
             // indexOf gives -1 for a missing row, and the lines below index around this position,
             // so the case must stop here.
             ASSERT_GT(at, 0);
             EXPECT_EQ(rows.at(at - 1), QStringLiteral("-"));
             // Two rows up, past the separator, is the focus item. Its beginning is enough, as the
             // length in it comes from the settings.
             EXPECT_TRUE(rows.at(at - 2).startsWith(QStringLiteral("Start ")));
             EXPECT_EQ(rows.at(at + 1), QStringLiteral("Report a bug…"));
             EXPECT_EQ(item(menu, "Download Tarvo 2.1.0…")->property("symbol").toString(),
                       QStringLiteral("arrow.down.circle"));
             item(menu, "Download Tarvo 2.1.0…")->trigger();
             EXPECT_EQ(m.count("download"), 1);
         }},
        {"without an update the bug report follows the focus separator",
         [](FakeMenuModel&) {},
         [](QMenu* menu, bool, FakeMenuModel&) {
             const QStringList rows = outline(menu);
             const qsizetype at = rows.indexOf("Report a bug…");
             EXPECT_EQ(rows.at(at - 1), QStringLiteral("-"));
             EXPECT_TRUE(rows.at(at - 2).startsWith(QStringLiteral("Start ")));
         }},
        {"a running preview offers to stop it",
         [](FakeMenuModel& m) { m.previewActive = true; },
         [](QMenu* menu, bool, FakeMenuModel&) {
             QMenu* night = submenu(menu, "Tarvo Mode");
             // The title changes with the state, so both are checked: the new one is there and the
             // old one is not.
             EXPECT_NE(item(night, "Stop preview"), nullptr);
             EXPECT_EQ(item(night, "Preview for 30 seconds"), nullptr);
         }},
        {"the night mode in use is ticked",
         [](FakeMenuModel& m) { m.store.update([](SettingsData& d) { d.lateNightMode = LateNightMode::scheduled; }); },
         [](QMenu* menu, bool, FakeMenuModel&) {
             EXPECT_EQ(ticked(submenu(menu, "Tarvo Mode")), QStringList({"23:00–05:00"}));
         }},
    };

    // Each case on the ordinary menu, on the popup built for it, and on a
    // popup built ahead with the defaults and then opened after the change:
    // what an opening shows is the state at that opening.
    enum class Way { plain, popup, popupBuiltBefore };
    for (const RebuildCase& c : cases) {
        for (Way way : {Way::plain, Way::popup, Way::popupBuiltBefore}) {
            const bool plain = way == Way::plain;
            SCOPED_TRACE(std::string(c.name)
                         + (plain ? " (ordinary menu)" : way == Way::popup ? " (popup)" : " (popup built before)"));
            // A new model for each run, so the call counts start at zero and nothing from an
            // earlier case is left. It is declared before the controller that refers to it.
            FakeMenuModel fake;
            if (way != Way::popupBuiltBefore)
                c.arrange(fake);
            MenuController menus(fake, processDisplay(), {QStringLiteral("tarvo")});
            if (way == Way::popupBuiltBefore) {
                // Builds a popup from the defaults, so the second preparation below has a stale
                // one to replace. Reusing it would show the old state and fail the check.
                menus.prepareMenu();
                c.arrange(fake);
            }
            if (plain)
                menus.rebuildPlainMenu();
            else
                menus.prepareMenu();
            // An ASSERT that fails inside the check leaves just that lambda, so the remaining
            // cases still run.
            c.check(plain ? menus.plainMenu() : menus.menu(), plain, fake);
        }
    }
}

// The popup is built ahead and reused while nothing it shows has changed;
// the header card and the slider rows, which are views of their own, follow
// the state as the items do.
// A submenu opened from the keyboard opens beside its item, as one opened
// under the pointer does, wherever the pointer rests: on the left of a menu
// at the screen's right edge, on the right of one at its left edge.
TEST_F(MenuControllerTest, ASubmenuOpenedFromTheKeyboardOpensBesideItsItem)
{
    QMenu* menu = built();
    QAction* night = item(menu, QStringLiteral("Tarvo Mode"));
    ASSERT_NE(night, nullptr);
    ASSERT_NE(night->menu(), nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const bool atRightEdge : {true, false}) {
        SCOPED_TRACE(atRightEdge ? "menu at the right edge" : "menu at the left edge");
        menu->ensurePolished();
        menu->adjustSize();
        // right() is the last pixel column, hence the + 1. On a screen from 0 to 1919 a menu 300
        // wide starts at 1920 - 300 = 1620 and ends at 1919.
        const int x = atRightEdge ? screen.right() + 1 - menu->width() : screen.left();
        // The pointer rests far from the menu, on the other side.
        QCursor::setPos(atRightEdge ? screen.left() : screen.right(), screen.center().y());
        menu->popup(QPoint(x, screen.top()));
        // popup returns at once, unlike exec, so the test has to wait until the window shows
        // before it sends keys.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, generousWaitMs));
        // Walks down with the keyboard, since the pointer must play no part. The limit of 40 is
        // more than the menu has rows and ends the loop if the item is never reached; the
        // assertion below then reports it.
        for (int i = 0; i < 40 && menu->activeAction() != night; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), night);
        QTest::keyClick(menu, Qt::Key_Right);
        QMenu* opened = night->menu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened->isVisible(); }, generousWaitMs));

        // Both menus are windows of their own, so their geometries are in screen coordinates and
        // can be compared directly.
        const QRect outer = menu->geometry();
        const QRect sub = opened->geometry();
        if (atRightEdge)
            EXPECT_NEAR(sub.right(), outer.left(), 4) << "submenu at x " << sub.x() << ", menu at x " << outer.x();
        else
            EXPECT_NEAR(sub.left(), outer.right(), 4) << "submenu at x " << sub.x() << ", menu at x " << outer.x();
        // The action's rectangle is relative to the menu and has to be mapped to the screen before
        // it is compared with the submenu's top.
        const int itemTop = menu->mapToGlobal(menu->actionGeometry(night).topLeft()).y();
        EXPECT_LE(std::abs(sub.top() - itemTop), 12);
        EXPECT_TRUE(screen.contains(sub));
        // Both menus are closed and the events run, so the second round opens them afresh at the
        // other edge.
        opened->hide();
        menu->hide();
        settle();
    }
}

TEST_F(MenuControllerTest, APreparedPopupIsReusedOnlyWhileItsStateHolds)
{
    controller.prepareMenu();
    // A baseline and not a fixed 1, so builds made before this point do not matter.
    const int builds = controller.menuBuildCount();
    ASSERT_GE(builds, 1);
    controller.prepareMenu();
    EXPECT_EQ(controller.menuBuildCount(), builds);

    // Set without emitting a signal: the next preparation has to find the new forecast by itself.
    model.forecast = forecastOf(WeatherKind::snow, -3);
    change([](SettingsData& d) {
        d.volume = 0.3;
        d.vignetteSize = 0.8;
    });
    controller.prepareMenu();
    // Exactly one more, though the forecast and two settings changed. The changes are gathered
    // into one build at the preparation, and the events run in between built nothing.
    EXPECT_EQ(controller.menuBuildCount(), builds + 1);
    EXPECT_EQ(controller.header()->weatherLabel()->text(), model.weatherLine());
    // The enumerator is wrapped in its class so that label() can be called, which keeps the
    // expected text tied to the one the program uses.
    EXPECT_TRUE(controller.header()->placeLabel()->text().contains(WeatherKind(WeatherKind::snow).label()));
    SliderRow* volume = sliderRow(controller.menu(), "Volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->valueLabel()->text(), QStringLiteral("30%"));
    // The sliders inside a submenu must follow the state as well as those of the popup itself.
    SliderRow* size = sliderRow(submenu(controller.menu(), "Tarvo Mode"), "Size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->valueLabel()->text(), QStringLiteral("80%"));

    // A countdown that moved on is a change too.
    model.focusRemaining = 187;
    controller.prepareMenu();
    EXPECT_NE(item(controller.menu(), "Stop focus (03:07)"), nullptr);
    // One second less is enough to make the popup stale, since the countdown is part of an item's
    // text.
    model.focusRemaining = 186;
    controller.prepareMenu();
    EXPECT_NE(item(controller.menu(), "Stop focus (03:06)"), nullptr);
    // Counted again after the countdown's builds. With the remaining time standing still, the next
    // preparation must reuse the popup even while a focus runs.
    const int afterFocus = controller.menuBuildCount();
    controller.prepareMenu();
    EXPECT_EQ(controller.menuBuildCount(), afterFocus);
}

TEST_F(MenuControllerTest, PercentTextsRoundHalvesAwayFromZero)
{
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true halves and become 13 and 38.
    // Rounding to even would give 12 for the first, and adding a half and rounding down would give
    // -12 for -0.125. A value that is not a number shows dashes.
    const struct
    {
        double value;
        const char* percent;
        const char* warm;
    } cases[] = {
        {0.55, "55%", "55% warm"},  {0.125, "13%", "13% warm"}, {0.3, "30%", "30% warm"},
        {0.375, "38%", "38% warm"}, {0.0, "0%", "0% warm"},      {1.0, "100%", "100% warm"},
        {-0.125, "-13%", "-13% warm"}, {std::nan(""), "--%", "--% warm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuText::percent(c.value), QString::fromUtf8(c.percent)) << c.value;
        EXPECT_EQ(MenuText::warm(c.value), QString::fromUtf8(c.warm)) << c.value;
    }
}

TEST(MenuText, PresetsAreTickedWithinTheirTolerance)
{
    // The presets are 0.35, 0.6 and 0.85. A distance of 0.125 still ticks, as 0.475 and 0.725 show
    // with two ticks each, while 0.14, from 0.99 to 0.85, does not.
    const struct
    {
        double intensity;
        bool calm, normal, lively;
    } cases[] = {
        {0.35, true, false, false},  {0.6, false, true, false},  {0.85, false, false, true},
        {0.475, true, true, false},  {0.725, false, true, true}, {0.2, false, false, false},
        {0.23, true, false, false},  {0.99, false, false, false}, {0.5, false, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuText::presetTicked(0, c.intensity), c.calm) << c.intensity;
        EXPECT_EQ(MenuText::presetTicked(1, c.intensity), c.normal) << c.intensity;
        EXPECT_EQ(MenuText::presetTicked(2, c.intensity), c.lively) << c.intensity;
    }
    // An index past the last preset is answered with false, even for an intensity that matches the
    // first one.
    EXPECT_FALSE(MenuText::presetTicked(3, 0.35));
}

TEST(MenuText, TheIconCarriesAShortFormOfTheTitle)
{
    // A countdown keeps its largest unit: minutes with the seconds dropped, so 03:07 is 3m, and
    // seconds when no minute is left. The leading zero goes too. A temperature keeps its sign and
    // loses the unit's letter, and an empty title stays empty.
    const struct
    {
        const char* title;
        const char* compact;
    } cases[] = {
        {"", ""}, {"25:00", "25m"}, {"03:07", "3m"}, {"00:59", "59s"}, {"100:00", "100m"},
        {"-3°C", "-3°"}, {"104°F", "104°"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuText::compactTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.compact)) << c.title;
}

TEST_F(MenuControllerTest, TheVolumeRowStoresAndSetsTheVolumeWithoutApplying)
{
    QMenu* menu = built();
    SliderRow* row = sliderRow(menu, "Volume");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->size(), QSize(300, 32));
    EXPECT_EQ(row->valueLabel()->text(), QStringLiteral("55%"));
    // The parts do not overlap: the title spans 20 to 102, the slider 105 to 218 and the value 222
    // to 284, which leaves 16 at the right of 300. Each is centred in the height of 32: 3 + 26 + 3
    // and 8 + 16 + 8.
    EXPECT_EQ(row->slider()->geometry(), QRect(105, 3, 113, 26));
    EXPECT_EQ(row->titleLabel()->geometry(), QRect(20, 8, 82, 16));
    EXPECT_EQ(row->valueLabel()->geometry(), QRect(222, 8, 62, 16));

    row->slider()->setValue(ActionSlider::steps / 8); // the user moves it to 0.125
    EXPECT_EQ(row->valueLabel()->text(), QStringLiteral("13%"));
    // Compared exactly, which holds because 0.125 is exact in binary and the number of steps
    // divides by 8. The label above rounds its 12.5 up to 13.
    EXPECT_EQ(model.store.data().volume, 0.125);
    EXPECT_EQ(model.volumes, std::vector<double>{0.125});
    EXPECT_EQ(model.count("apply"), 0);
}

TEST_F(MenuControllerTest, VignetteRowsStoreAndApplyAtOnce)
{
    QMenu* night = submenu(built(), "Tarvo Mode");
    const struct
    {
        const char* title;
        double SettingsData::*field;
        const char* shown;
    } rows[] = {
        {"Size", &SettingsData::vignetteSize, "30%"},
        {"Opacity", &SettingsData::vignetteOpacity, "30%"},
        {"Temperature", &SettingsData::vignetteWarmth, "30% warm"},
    };
    // The expected total so far. Comparing after each row shows that every move applies once, not
    // merely that the sum is right at the end.
    int applies = 0;
    for (const auto& r : rows) {
        SliderRow* row = sliderRow(night, QString::fromUtf8(r.title));
        ASSERT_NE(row, nullptr) << r.title;
        // Multiplied before it is divided, so the integer division loses nothing until the end.
        row->slider()->setValue(ActionSlider::steps * 3 / 10);
        // 0.3 has no exact binary form, so the comparison allows for the last digits.
        EXPECT_DOUBLE_EQ(model.store.data().*r.field, 0.3) << r.title;
        EXPECT_EQ(row->valueLabel()->text(), QString::fromUtf8(r.shown));
        EXPECT_EQ(model.count("apply"), ++applies) << r.title;
    }
    EXPECT_TRUE(model.volumes.empty());
}

TEST_F(MenuControllerTest, SwitchesFlipTheirFieldAndApply)
{
    // Pointers to members let one loop read each switch's own field, so a title wired to the wrong
    // field fails in its row.
    const struct
    {
        const char* title;
        bool SettingsData::*field;
    } switches[] = {
        {"Living desktop", &SettingsData::desktopEnabled},
        {"Sound", &SettingsData::soundEnabled},
        {"Effects on desktop only", &SettingsData::desktopOnlyEffects},
        {"Snow accumulation", &SettingsData::snowOnWindows},
        {"Window avalanche", &SettingsData::windowAvalanche},
        {"Yeti visits", &SettingsData::showYeti},
        {"Santa flybys", &SettingsData::showSanta},
        {"Shooting stars", &SettingsData::shootingStars},
    };
    int applies = 0;
    for (const auto& s : switches) {
        // Read from the store and not assumed, as some switches start on and others off.
        const bool before = model.store.data().*s.field;
        // Built again for each switch, because the trigger before changed the settings that the
        // ticks are made from.
        QAction* action = item(built(), QString::fromUtf8(s.title));
        ASSERT_NE(action, nullptr) << s.title;
        EXPECT_EQ(action->isChecked(), before) << s.title;
        action->trigger();
        EXPECT_EQ(model.store.data().*s.field, !before) << s.title;
        EXPECT_EQ(model.count("apply"), ++applies) << s.title;
    }
}

TEST_F(MenuControllerTest, ChoicesStoreTheirValueAndApply)
{
    // An effect stays pinned even when it is what the forecast would choose.
    model.forecast = forecastOf(WeatherKind::rain, 3);
    item(submenu(built(), "Weather effect"), "Rain")->trigger();
    // The override must hold a value, although the forecast would give the same effect. Otherwise
    // a later change of the weather would change an effect the user had pinned.
    EXPECT_EQ(model.store.data().effectOverride, std::optional<EffectID>(EffectID::rain));
    item(submenu(built(), "Weather effect"), "Automatic (forecast)")->trigger();
    // Automatic is stored as no override at all, not as an effect of its own.
    EXPECT_FALSE(model.store.data().effectOverride.has_value());

    item(submenu(built(), "Intensity"), "Lively")->trigger();
    EXPECT_DOUBLE_EQ(model.store.data().intensity, 0.85);

    item(submenu(built(), "Tarvo Mode"), "Always")->trigger();
    EXPECT_EQ(model.store.data().lateNightMode, LateNightMode(LateNightMode::always));
    // One for each choice made above: Rain, Automatic, Lively and Always.
    EXPECT_EQ(model.count("apply"), 4);

    // The other commands go to the model.
    QMenu* menu = built();
    const struct
    {
        const char* title;
        const char* call;
    } commands[] = {
        {"Refresh weather", "refresh"}, {"Scene…", "openScenes"}, {"Report a bug…", "reportBug"},
        {"Settings…", "openSettings"},  {"Quit Tarvo", "quit"},
    };
    for (const auto& c : commands) {
        item(menu, QString::fromUtf8(c.title))->trigger();
        // Exactly one call for each command, so an item connected twice would fail.
        EXPECT_EQ(model.count(QString::fromUtf8(c.call)), 1) << c.title;
    }
    item(submenu(menu, "Tarvo Mode"), "Preview for 30 seconds")->trigger();
    EXPECT_EQ(model.count("togglePreview"), 1);
    // No events need to run here, because the build in the next line reads the store directly.
    model.store.update([](SettingsData& d) { d.focusMinutes = 40; });
    item(built(), "Start 40-minute focus")->trigger();
    EXPECT_TRUE(model.calls.contains("startFocus 40"));
}

TEST_F(MenuControllerTest, TheStatusTitleShowsTheCountdownElseTheTemperature)
{
    // Lets work queued while the controller was made run first, so the title read below is the
    // settled one.
    settle();
    EXPECT_EQ(controller.statusTitle(), QString());
    EXPECT_EQ(controller.statusToolTip(), QStringLiteral("Tarvo"));

    // Temperature wanted but no forecast yet: still empty.
    change([](SettingsData& d) { d.showTemperatureInMenuBar = true; });
    EXPECT_EQ(controller.statusTitle(), QString());

    model.forecast = forecastOf(WeatherKind::snow, -2.6);
    // Assigning the field tells nobody; the signal is what makes the controller read the forecast
    // again.
    Q_EMIT model.weatherChanged();
    settle();
    // Rounded to the nearest degree: -2.6 becomes -3. The tooltip puts the same text after the
    // program's name.
    EXPECT_EQ(controller.statusTitle(), QStringLiteral("-3°C"));
    EXPECT_EQ(controller.statusToolTip(), QStringLiteral("Tarvo — -3°C"));

    // The temperature is still wanted and known, but a running countdown takes its place.
    model.focusRemaining = 187;
    Q_EMIT model.focusRunningChanged();
    settle();
    EXPECT_EQ(controller.statusTitle(), QStringLiteral("03:07"));
    EXPECT_EQ(controller.statusToolTip(), QStringLiteral("Tarvo — 03:07"));

    change([](SettingsData& d) { d.unitsCelsius = false; });
    model.focusRemaining = 0;
    Q_EMIT model.focusRunningChanged();
    settle();
    // With the countdown over, the temperature returns in the unit chosen meanwhile: -2.6 × 9 / 5
    // + 32 = 27.32, shown as 27.
    EXPECT_EQ(controller.statusTitle(), QStringLiteral("27°F"));
}

TEST_F(MenuControllerTest, TheOrdinaryMenuFollowsEveryChangeItShows)
{
    QMenu* plain = controller.plainMenu();
    controller.rebuildPlainMenu();
    ASSERT_TRUE(item(plain, "Sound")->isChecked());

    // From here on the test never calls rebuildPlainMenu: the controller has to refresh the
    // ordinary menu itself once the events run, and in the same QMenu, as the pointer is kept.
    change([](SettingsData& d) { d.soundEnabled = false; });
    EXPECT_FALSE(item(plain, "Sound")->isChecked());

    model.loading = true;
    Q_EMIT model.weatherLoadingChanged();
    settle();
    EXPECT_NE(item(plain, "Updating weather…"), nullptr);

    model.update = QStringLiteral("3.0");
    Q_EMIT model.updateChanged();
    settle();
    EXPECT_NE(item(plain, "Download Tarvo 3.0…"), nullptr);

    model.focusRemaining = 61;
    Q_EMIT model.focusRunningChanged();
    settle();
    ASSERT_NE(item(plain, "Stop focus (01:01)"), nullptr);
    // A countdown that moves on is announced by another signal than a focus that starts, and the
    // menu must follow both: 61 seconds is 01:01, then 60 is 01:00.
    model.focusRemaining = 60;
    Q_EMIT model.focusRemainingChanged();
    settle();
    EXPECT_NE(item(plain, "Stop focus (01:00)"), nullptr);
}

TEST_F(MenuControllerTest, NetworkTextsStayPlain)
{
    // The place name comes from the stored city and not from the forecast, which says "Oslo". It
    // holds a tag and an "&" to see whether either is interpreted.
    model.store.update([](SettingsData& d) { d.city.name = QStringLiteral("<b>Ski & Sea</b>"); });
    model.forecast = forecastOf(WeatherKind::storm, 10);
    QMenu* menu = built();
    Q_UNUSED(menu);
    QLabel* place = controller.header()->placeLabel();
    // By default a QLabel guesses the format from the text and would render the tags as bold.
    EXPECT_EQ(place->textFormat(), Qt::PlainText);
    EXPECT_EQ(place->text(), QStringLiteral("<b>Ski & Sea</b> · Thunder"));

    controller.rebuildPlainMenu();
    // The item's text has its "&" doubled, which the lookup undoes, so the name can be compared as
    // it is written. The storm's weather label is "Thunder", though the effect is listed as
    // "Storm".
    EXPECT_NE(item(controller.plainMenu(), "<b>Ski & Sea</b> · Thunder"), nullptr);
}

TEST(MenuControllerNoTray, StaysUsableWithoutATray)
{
    // The offscreen platform has no tray: the controller is made all the same
    // and its menus can be built and used.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    // Made by hand, in the fixture's order, because this test does not use the fixture: the model
    // first, then the controller that refers to it.
    FakeMenuModel model;
    MenuController controller(model, processDisplay(), {QStringLiteral("tarvo")});
    controller.rebuildMenu();
    // Triggering the item reaches the model directly, so a command works without the menu ever
    // having been opened.
    item(controller.menu(), "Settings…")->trigger();
    EXPECT_EQ(model.count("openSettings"), 1);
}
