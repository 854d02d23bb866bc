/*
 * Builds the Effects tab and stores what the user picks in the settings. The Automatic row and the
 * effect tiles share one setting, effectOverride: empty means automatic, a value pins that effect.
 * selectAuto and selectEffect store it, redraw the choice and then have the model apply it, and a
 * subscription redraws it when the setting is announced from elsewhere. The toggles come in two
 * kinds: those from boundToggle also apply the model and follow the settings, the others only
 * store their value.
 */
#include "Tarvo/SettingsWindow/EffectsSettingsPane.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/TextElision.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/SettingsWindow/EffectTileView.h"
#include "Tarvo/SettingsWindow/PaneLayout.h"
#include "Tarvo/SettingsWindow/PercentText.h"
#include "Tarvo/SettingsWindow/SettingsFollow.h"
#include "Tarvo/SettingsWindow/SymbolView.h"
#include "Tarvo/SettingsWindow/TileFrame.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The Automatic row: a tile that acts when a click on it completes.
class AutoRowView : public TileFrame
{
public:
    explicit AutoRowView(std::function<void()> onClick)
        : TileFrame(10)
        , m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
        // Has to be the member: the parameter was moved from in the initialiser list and no longer
        // holds the callback.
        setAction(m_onClick);
    }

protected:
    // Accepting the press makes Qt send the matching release to this row and keeps the press from
    // the widgets behind it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // The release counts only inside the row, so the user can still back out by dragging off
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// Gives null when the row holds no switch, which the caller has to check.
ActionSwitch* switchOf(QWidget* row)
{
    return row->findChild<ActionSwitch*>();
}

} // namespace

EffectsSettingsPane::EffectsSettingsPane(AppModel& model, QWidget* parent)
    : SettingsPaneViewController(model, parent)
    , m_autoRow(nullptr)
    , m_autoCheck(new SymbolView(QStringLiteral("checkmark.circle.fill"), Palette::amber(), 14))
    , m_percentLabel(makeLabel(QString(), 10, Palette::secondary()))
{
    // Owned by the pane until the first show places them in their rows.
    m_autoCheck->setParent(this);
    m_percentLabel->setParent(this);
}

void EffectsSettingsPane::buildContent()
{
    addHeader(QStringLiteral("Effects"),
              QStringLiteral("Let the forecast choose, or pin a favourite. Seasonal effects are always manual."));

    addFullWidth(makeAutoRow());

    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(8);
    gridLayout->setVerticalSpacing(8);
    // Shared by the callbacks below: one that runs after the pane is gone finds a null pointer and
    // does nothing.
    QPointer<EffectsSettingsPane> self(this);
    const QList<EffectID>& effects = EffectID::allCases();
    for (int i = 0; i < effects.size(); ++i) {
        auto* tile = new EffectTileView(effects[i]);
        tile->onSelect = [self](EffectID effect) {
            if (self)
                self->selectEffect(effect);
        };
        // Fills the grid row by row: tile 4 goes to row 2, column 0 and tile 5 to row 2, column 1.
        gridLayout->addWidget(tile, i / 2, i % 2);
        m_tiles.append(tile);
    }
    // Two equal columns across the pane's column, so the right-hand tiles
    // end where the cards do.
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    addFullWidth(grid);

    // Intensity.
    const double intensity = settings().data().intensity;
    // The handler sets the percentage itself, because nothing here follows the stored intensity. A
    // change made elsewhere does not move the slider or the label.
    m_slider = new ActionSlider(intensity, [self](double value) {
        if (!self)
            return;
        self->change([value](SettingsData& d) { d.intensity = value; });
        self->m_percentLabel->setText(PercentText::truncated(value));
    });
    m_slider->setMinimumWidth(260);
    m_slider->setAccessibleName(QStringLiteral("Intensity"));
    m_percentLabel->setText(PercentText::truncated(intensity));
    m_percentLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Keeps the slider from changing length as the number gains or loses a digit.
    m_percentLabel->setMinimumWidth(34);
    auto* intensityRow = new QWidget;
    auto* rowLayout = new QHBoxLayout(intensityRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    QLabel* intensityTitle = makeLabel(QStringLiteral("Intensity"), 11, Palette::secondary());
    intensityTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    rowLayout->addWidget(intensityTitle);
    rowLayout->addWidget(m_slider, 1);
    rowLayout->addWidget(m_percentLabel);
    addCard(PaneLayout::verticalStack(
        8, {intensityRow, makeWrappingLabel(QStringLiteral("The forecast can push the intensity above "
                                                           "this floor when a lot is falling."),
                                            9, Palette::secondary())}));

    // Snow.
    QWidget* accumulation =
        makeToggleRow(QStringLiteral("Snow accumulation"),
                      QStringLiteral("Snow settles on windows, the dock or panel, and the bottom of each screen."),
                      settings().data().snowOnWindows, [self](bool on) {
                          if (self)
                              self->change([on](SettingsData& d) { d.snowOnWindows = on; });
                      });
    addCard(PaneLayout::verticalStack(
        13, {boundToggle(QStringLiteral("Effects on desktop only"),
                         QStringLiteral("Keep effects behind windows and remove snow from window edges and the dock or "
                                        "panel."),
                         &SettingsData::desktopOnlyEffects),
             makeSeparator(), accumulation, makeSeparator(),
             boundToggle(QStringLiteral("Window avalanche"),
                         QStringLiteral("Experimental. Drag a snowy window briskly to send snow down."),
                         &SettingsData::windowAvalanche)}));

    // Toys and visitors.
    addCard(PaneLayout::verticalStack(
        10,
        {cardTitle(QStringLiteral("Winter toys")), toyToggle(QStringLiteral("Snowplough"), &SettingsData::showPlough),
         toyToggle(QStringLiteral("Sled"), &SettingsData::showSled),
         toyToggle(QStringLiteral("Trees"), &SettingsData::showTrees),
         toyToggle(QStringLiteral("Snowballs"), &SettingsData::showSnowballs),
         boundToggle(QStringLiteral("Yeti visits"), QStringLiteral("Walks across the desktop every three minutes."),
                     &SettingsData::showYeti),
         boundToggle(QStringLiteral("Santa flybys"), QStringLiteral("Click the sleigh to toss a snowball."),
                     &SettingsData::showSanta),
         boundToggle(QStringLiteral("Shooting stars"), QStringLiteral("Occasional streaks of light across the sky."),
                     &SettingsData::shootingStars)}));

    // Comes after the row and the tiles exist, since it colours them; this gives the pane its
    // first look without waiting for an announcement.
    updateSelection();
    // Every announced record, equal or not: the chosen look follows pins
    // made from the menu.
    followSettings(
        settings(), this, [](const SettingsData& d) { return d.effectOverride; },
        [self](const std::optional<EffectID>&) {
            // The announced value is not used; updateSelection reads the store again, so there is
            // one source for what is shown.
            if (self)
                self->updateSelection();
        },
        false);
}

QWidget* EffectsSettingsPane::makeAutoRow()
{
    QPointer<EffectsSettingsPane> self(this);
    m_autoRow = new AutoRowView([self] {
        if (self)
            self->selectAuto();
    });
    m_autoRow->setFixedHeight(54);
    m_autoRow->setAccessibleName(QStringLiteral("Automatic"));

    auto* layout = new QHBoxLayout(m_autoRow);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(9);
    layout->addWidget(new SymbolView(QStringLiteral("wand.and.stars"), Palette::amber(), 16), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    // In a row fixed at 54, these margins leave 34 for the two lines and the gap of 1 between
    // them.
    texts->setContentsMargins(0, 10, 0, 10);
    texts->setSpacing(1);
    QLabel* title = makeLabel(QStringLiteral("Automatic"), 12, Palette::text(), QFont::DemiBold);
    // The place is the one of the moment the pane is built.
    QLabel* subtitle =
        makeLabel(QStringLiteral("Follow the weather in ") + model().locationLine(), 9, Palette::secondary());
    TextElision::install(subtitle);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    // Joining the layout makes the row the check mark's parent in place of the pane. The stretch
    // on the texts pushes it to the right edge.
    layout->addWidget(m_autoCheck, 0, Qt::AlignVCenter);
    return m_autoRow;
}

// With an effect pinned, the Automatic row turns plain, its check mark hides and the tile of that
// effect lights up. With nothing pinned, the row is amber with its check mark and no tile is
// chosen.
void EffectsSettingsPane::updateSelection()
{
    const std::optional<EffectID> pinned = settings().data().effectOverride;
    // The row is null until makeAutoRow has run, while the check mark exists from the constructor
    // on.
    if (m_autoRow) {
        QColor chosenFill = Palette::amber();
        chosenFill.setAlphaF(0.1);
        m_autoRow->setBorder(pinned ? Palette::hairline() : Palette::amber(), 1);
        m_autoRow->setFill(pinned ? Palette::card() : chosenFill);
    }
    m_autoCheck->setVisible(!pinned);
    for (EffectTileView* tile : m_tiles)
        tile->setSelected(pinned && *pinned == tile->effect());
}

void EffectsSettingsPane::selectAuto()
{
    change([](SettingsData& d) { d.effectOverride.reset(); });
    updateSelection();
    // Comes last, when the store already holds the new choice.
    model().applyAll(true);
}

void EffectsSettingsPane::selectEffect(EffectID effect)
{
    // Replaces an earlier pin, so one effect at most is pinned. Choosing the pinned effect again
    // leaves it pinned; only the Automatic row clears it.
    change([effect](SettingsData& d) { d.effectOverride = effect; });
    updateSelection();
    model().applyAll(true);
}

// The pointer to member names the setting, so the same code reads, writes and follows any bool of
// SettingsData: given &SettingsData::showYeti, d.*field is d.showYeti.
QWidget* EffectsSettingsPane::boundToggle(const QString& title, const QString& detail, bool SettingsData::*field)
{
    QPointer<EffectsSettingsPane> self(this);
    QWidget* row = makeToggleRow(title, detail, settings().data().*field, [self, field](bool on) {
        if (!self)
            return;
        // field and on are captured by value, so the edit does not depend on this call's
        // variables. The model is applied only after the value is stored.
        self->change([field, on](SettingsData& d) { d.*field = on; });
        self->model().applyAll(true);
    });
    if (ActionSwitch* toggle = switchOf(row)) {
        toggle->setAccessibleName(title);
        QPointer<ActionSwitch> weakSwitch(toggle);
        // Brings changes made outside this pane back to the switch, so it does not go on showing
        // the value it was built with. A row without a switch skips this and is returned as it is.
        followSettings(
            settings(), toggle, [field](const SettingsData& d) { return d.*field; },
            [weakSwitch](bool on) {
                if (weakSwitch)
                    weakSwitch->setChecked(on);
            });
    }
    return row;
}

// A row with a title only, whose click stores the value. Unlike boundToggle it does not call
// applyAll and does not follow later changes of the setting.
QWidget* EffectsSettingsPane::toyToggle(const QString& title, bool SettingsData::*field)
{
    QPointer<EffectsSettingsPane> self(this);
    QWidget* row = makeToggleRow(title, QString(), settings().data().*field, [self, field](bool on) {
        if (self)
            self->change([field, on](SettingsData& d) { d.*field = on; });
    });
    // No detail line: the empty one would only add height.
    for (QLabel* label : row->findChildren<QLabel*>()) {
        // Goes by the text and not by position, so every label of the row that is empty at this
        // moment is hidden; the title stays as long as it is not empty.
        if (label->text().isEmpty())
            label->hide();
    }
    return row;
}
