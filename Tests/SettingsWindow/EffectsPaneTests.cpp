/*
 * Drives an EffectsSettingsPane over the model of a PaneHarness and checks the link in both
 * directions: clicks and slider steps must reach the stored SettingsData, and changes stored
 * elsewhere must reach the controls that follow them. Whole settings are compared and counters are
 * read before and after an action, because one pane serves a whole loop of rows and keeps what
 * earlier rows changed. A value stored straight through the settings reaches the pane on the main
 * loop, so a test runs a pass before it looks. The last tests cover the tile grid, the arrow keys
 * over it and the automatic row's subtitle.
 */
#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/SettingsWindow/EffectTileView.h"
#include "Tarvo/SettingsWindow/EffectsSettingsPane.h"
#include "Tarvo/SettingsWindow/SymbolView.h"
#include "Tarvo/SettingsWindow/TileFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QTest>

namespace {

struct EffectsPane : PaneHarness
{
    // The base class is built before this member and destroyed after it, so model() is ready here
    // and outlives the pane.
    EffectsSettingsPane pane{model()};
    EffectsPane()
    {
        pane.loadViewIfNeeded();
        pass();
    }
    // Null when no tile has the effect. The tests use the result straight away, so ask only for
    // effects the pane shows.
    EffectTileView* tile(EffectID effect)
    {
        for (EffectTileView* t : pane.tiles()) {
            if (t->effect() == effect)
                return t;
        }
        return nullptr;
    }
};

struct SwitchRow
{
    const char* title;
    bool SettingsData::*field;
    // A click raises the count of immediate applies by one, besides storing the field.
    bool appliesAtOnce;
    // When false, the switch keeps the state it shows even though the stored field has changed
    // under it.
    bool followsOutsideChanges;
};

// The titles are the lookup keys, so they must match the pane's text exactly. The two flags agree
// in every row here, but separate tests check them, so a new row needs both set with care.
const SwitchRow effectSwitches[] = {
    {"Effects on desktop only", &SettingsData::desktopOnlyEffects, true, true},
    {"Snow accumulation", &SettingsData::snowOnWindows, false, false},
    {"Window avalanche", &SettingsData::windowAvalanche, true, true},
    {"Snowplough", &SettingsData::showPlough, false, false},
    {"Sled", &SettingsData::showSled, false, false},
    {"Trees", &SettingsData::showTrees, false, false},
    {"Snowballs", &SettingsData::showSnowballs, false, false},
    {"Yeti visits", &SettingsData::showYeti, true, true},
    {"Santa flybys", &SettingsData::showSanta, true, true},
    {"Shooting stars", &SettingsData::shootingStars, true, true},
};

TEST(EffectsPane, EachSwitchWritesOnlyItsFieldAndAppliesAsItShould)
{
    EffectsPane p;
    for (const SwitchRow& row : effectSwitches) {
        SCOPED_TRACE(row.title);
        ActionSwitch* toggle = switchTitled(&p.pane, QString::fromUtf8(row.title));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isChecked(), p.data().*row.field);
        // Taken afresh for each row, since the flips of the rows before it are still stored.
        const SettingsData before = p.data();
        const int applies = p.immediateApplies();
        toggle->click();
        // Comparing the whole settings, not just the field, is what catches a switch that also
        // writes a neighbour's field.
        EXPECT_EQ(p.data(), flipped(before, row.field));
        EXPECT_EQ(p.immediateApplies() - applies, row.appliesAtOnce ? 1 : 0);
        PaneHarness::pass();
        EXPECT_EQ(toggle->isChecked(), p.data().*row.field) << "the echo of its own change leaves it alone";
    }
}

TEST(EffectsPane, BoundSwitchesFollowChangesMadeElsewhereOthersKeepTheirState)
{
    EffectsPane p;
    for (const SwitchRow& row : effectSwitches) {
        SCOPED_TRACE(row.title);
        ActionSwitch* toggle = switchTitled(&p.pane, QString::fromUtf8(row.title));
        ASSERT_NE(toggle, nullptr);
        const bool shown = toggle->isChecked();
        const int applies = p.immediateApplies();
        // Counts from here, so the outside change itself is the one store expected; a switch that
        // wrote its new state back would make it two.
        StoreCounter stores(p.settings());
        p.changeElsewhere([&](SettingsData& d) { d.*row.field = !(d.*row.field); });
        EXPECT_EQ(toggle->isChecked(), row.followsOutsideChanges ? !shown : shown);
        EXPECT_EQ(stores.stores, 1) << "following stores nothing back";
        // Holds for the rows that apply at once too: moving the switch to follow a change must not
        // act like a click on it.
        EXPECT_EQ(p.immediateApplies(), applies);
        if (row.followsOutsideChanges) {
            EXPECT_EQ(toggle->accessibleName(), QString::fromUtf8(row.title));
        }
    }
}

TEST(EffectsPane, AutomaticRowIsChosenWithoutAPinAndTilesPinAtOnce)
{
    EffectsPane p;
    // The chosen row is amber at a tenth of full opacity; once a tile is pinned it goes back to
    // the plain card colour.
    QColor autoFill = Palette::amber();
    autoFill.setAlphaF(0.1);
    EXPECT_EQ(p.pane.autoRow()->fill(), autoFill);
    EXPECT_EQ(p.pane.autoRow()->borderColor(), Palette::amber());
    // The pane is never shown in this test, so isVisible() would be false for every child.
    // isHidden() still tells whether the mark itself was hidden.
    EXPECT_FALSE(p.pane.autoCheck()->isHidden());
    for (EffectTileView* t : p.pane.tiles())
        EXPECT_FALSE(t->selected());

    int applies = p.immediateApplies();
    // No pass() follows the click: the store, the apply and the new look must all be there when it
    // returns.
    QTest::mouseClick(p.tile(EffectID::snow), Qt::LeftButton);
    EXPECT_EQ(p.data().effectOverride, EffectID::snow);
    EXPECT_EQ(p.immediateApplies() - applies, 1);
    EXPECT_TRUE(p.tile(EffectID::snow)->selected());
    EXPECT_EQ(p.tile(EffectID::snow)->borderColor(), Palette::amber());
    EXPECT_EQ(p.tile(EffectID::snow)->iconView()->tint(), Palette::amber());
    EXPECT_TRUE(p.pane.autoCheck()->isHidden());
    EXPECT_EQ(p.pane.autoRow()->fill(), Palette::card());

    // Clicking the chosen tile again still stores and applies.
    applies = p.immediateApplies();
    StoreCounter stores(p.settings());
    QTest::mouseClick(p.tile(EffectID::snow), Qt::LeftButton);
    EXPECT_EQ(stores.stores, 1);
    EXPECT_EQ(p.immediateApplies() - applies, 1);

    // The Automatic row acts when the click completes, also when already chosen.
    QTest::mouseClick(p.pane.autoRow(), Qt::LeftButton);
    EXPECT_EQ(p.data().effectOverride, std::nullopt);
    EXPECT_FALSE(p.pane.autoCheck()->isHidden());
    applies = p.immediateApplies();
    QTest::mouseClick(p.pane.autoRow(), Qt::LeftButton);
    // The counter has run since before the repeated tile click: one store for that, one for
    // choosing Automatic and one for choosing it again.
    EXPECT_EQ(stores.stores, 3);
    EXPECT_EQ(p.immediateApplies() - applies, 1);
}

TEST(EffectsPane, PinFromElsewhereMovesTheChosenLookAfterOnePass)
{
    EffectsPane p;
    // Stored directly, without changeElsewhere(), so that the moment before delivery can be seen
    // as well.
    p.settings().update([](SettingsData& d) { d.effectOverride = EffectID::petals; });
    EXPECT_FALSE(p.tile(EffectID::petals)->selected()) << "delivered on the main loop";
    PaneHarness::pass();
    EXPECT_TRUE(p.tile(EffectID::petals)->selected());
    EXPECT_TRUE(p.pane.autoCheck()->isHidden());
}

TEST(EffectsPane, IntensitySliderStoresAndShowsTheDroppedFraction)
{
    EffectsPane p;
    EXPECT_EQ(p.pane.percentLabel()->text(), QStringLiteral("60%"));
    struct Step
    {
        int position;
        const char* shown;
    };
    // Positions are ten-thousandths. 5550 is 55.5 % and must show 55, not 56. 2900 is the trap on
    // the other side: 0.29 * 100 comes out just below 29 in floating point, so cutting that
    // product off would show 28.
    const Step steps[] = {{9990, "99%"}, {2900, "29%"}, {5550, "55%"}, {0, "0%"}, {10000, "100%"}};
    for (const Step& step : steps) {
        const int applies = p.immediateApplies();
        p.pane.slider()->setValue(step.position);
        EXPECT_DOUBLE_EQ(p.data().intensity, step.position / 10000.0);
        EXPECT_EQ(p.pane.percentLabel()->text(), QString::fromUtf8(step.shown));
        EXPECT_EQ(p.immediateApplies(), applies) << "the model's debounced apply takes it";
    }
}

TEST(EffectsPane, TilesFillTwoColumnsWithClearAloneInTheLastRow)
{
    EffectsPane p;
    ASSERT_EQ(p.pane.tiles().size(), 9);
    auto* grid = qobject_cast<QGridLayout*>(p.pane.tiles()[0]->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 9; ++i) {
        int row = 0, column = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(p.pane.tiles()[i]), &row, &column, &rs, &cs);
        // Tiles fill row by row: tile 5 belongs in row 2, column 1, and tile 8, the last, in row
        // 4, column 0.
        EXPECT_EQ(row, i / 2);
        EXPECT_EQ(column, i % 2);
        EXPECT_EQ(p.pane.tiles()[i]->effect(), EffectID::allCases()[i]);
        // Two equal columns across the pane's column.
        EXPECT_EQ(p.pane.tiles()[i]->width(), p.pane.tiles()[0]->width());
    }
    // A tile spanning both columns would be found at this cell too, so null also proves that the
    // last one keeps to its own column.
    EXPECT_EQ(grid->itemAtPosition(4, 1), nullptr);
}

// The arrows follow the two columns of tiles as they follow the Scenes
// grid: Up and Down to the tile above or below (the short last row ends with
// the tile nearest the column; nothing above the first row or below the
// last), Left and Right to the previous or next tile.
TEST(EffectsPane, ArrowKeysFollowTheGridOfTiles)
{
    EffectsPane p;
    p.pane.resize(1000, 700);
    p.pane.show();
    // The walks out of the last rows cover the uneven end: Down from clouds has no tile straight
    // below and lands on clear, while Up from clear goes to fireflies.
    const struct
    {
        EffectID from;
        QList<Qt::Key> keys;
        EffectID to;
    } walks[] = {
        {EffectID::snow, {Qt::Key_Down}, EffectID::storm},
        {EffectID::snow, {Qt::Key_Right}, EffectID::rain},
        {EffectID::snow, {Qt::Key_Right, Qt::Key_Down}, EffectID::mist},
        {EffectID::snow, {Qt::Key_Up}, EffectID::snow},
        {EffectID::rain, {Qt::Key_Left}, EffectID::snow},
        {EffectID::rain, {Qt::Key_Down, Qt::Key_Down}, EffectID::petals},
        {EffectID::rain, {Qt::Key_Right}, EffectID::storm},
        {EffectID::mist, {Qt::Key_Up}, EffectID::rain},
        {EffectID::mist, {Qt::Key_Left}, EffectID::storm},
        {EffectID::clouds, {Qt::Key_Down}, EffectID::clear},
        {EffectID::fireflies, {Qt::Key_Down}, EffectID::clear},
        {EffectID::clear, {Qt::Key_Down}, EffectID::clear},
        {EffectID::clear, {Qt::Key_Up}, EffectID::fireflies},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(::testing::Message() << "from " << walk.from.title().toStdString());
        // Each walk sets its own start, so none depends on where the one before ended.
        p.tile(walk.from)->setFocus();
        // The focused widget is looked up again for every key, because the key before may have
        // moved the focus: from snow, Right goes to snow and Down then goes to rain, ending on
        // mist.
        for (const Qt::Key key : walk.keys)
            QTest::keyClick(p.pane.window()->focusWidget(), key);
        auto* now = qobject_cast<EffectTileView*>(p.pane.window()->focusWidget());
        ASSERT_NE(now, nullptr) << "the focus left the tiles";
        EXPECT_EQ(now->effect().title().toStdString(), walk.to.title().toStdString());
    }
    EXPECT_FALSE(p.data().effectOverride.has_value()) << "moving the focus pins nothing";
}

TEST(EffectsPane, AutomaticSubtitleNamesTheFollowedPlace)
{
    SettingsData located;
    located.useLocation = true;
    struct Case
    {
        SettingsData data;
        QString subtitle;
    };
    const Case cases[] = {{SettingsData{}, QStringLiteral("Follow the weather in Madrid")},
                          {located, QStringLiteral("Follow the weather in Current location")}};
    for (const Case& c : cases) {
        // A new harness and pane for each case, since the settings are given at construction. The
        // pane is declared second so that it is destroyed before its model.
        PaneHarness h(c.data);
        EffectsSettingsPane pane(h.model());
        pane.loadViewIfNeeded();
        EXPECT_NE(labelWithText(&pane, c.subtitle), nullptr) << c.subtitle.toStdString();
    }
}

} // namespace
