/*
 * Builds a settings tab as a column of cards whose controls write through change() and call the
 * model directly where it has to act at once. buildContent() does the wiring: it takes starting
 * values from the stored settings and gives each control a callback. The late-night segments and
 * the vignette sliders also follow the store through followSettings, while the login row and the
 * banner listen to signals. The child pointers other than m_backgroundDetail stay null until
 * buildContent() has run, so the methods that write to them need it first.
 */
#include "Tarvo/SettingsWindow/GeneralSettingsPane.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Kit/ActionSegmented.h"
#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Services/PromotionButton.h"
#include "Tarvo/Services/PromotionStore.h"
#include "Tarvo/SettingsWindow/PaneLayout.h"
#include "Tarvo/SettingsWindow/SettingsFollow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Equal caption widths keep the sliders of the rows aligned: 90 + 50 + 50 for the labels and three
// gaps of 9 take 217 pixels, and the slider gets the rest.
QLabel* fixedWidthLabel(QLabel* label, int width)
{
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setFixedWidth(width);
    return label;
}

} // namespace

GeneralSettingsPane::GeneralSettingsPane(AppModel& model, QWidget* parent)
    : SettingsPaneViewController(model, parent)
    , m_backgroundDetail(makeWrappingLabel(QString(), 10, Palette::secondary()))
{
    // Owned by the pane until the first show places it in its row.
    m_backgroundDetail->setParent(this);
}

QString GeneralSettingsPane::backgroundText(BackgroundMode mode)
{
    return mode == BackgroundMode::scene ? QStringLiteral("Draw an illustrated scene behind your windows.")
                                         : QStringLiteral("Keep your own wallpaper and let the weather fall over it.");
}

// Reads both values from the model, so the same method serves the first fill, the switch's own
// click and the model's signal. An absent error becomes an empty string, which hides the label.
void GeneralSettingsPane::showLoginItemState()
{
    m_launchSwitch->setChecked(model().isLaunchAtLoginEnabled());
    const QString error = model().loginItemError().value_or(QString());
    m_loginItemError->setText(error);
    m_loginItemError->setVisible(!error.isEmpty());
}

void GeneralSettingsPane::buildContent()
{
    // The callbacks hold the pane through a QPointer, which turns null when the pane is destroyed,
    // so a late call returns instead of touching a dead object.
    QPointer<GeneralSettingsPane> self(this);
    // Used only while the cards are built. No callback captures it; one that needs the stored
    // value asks settings() again.
    const SettingsData& stored = settings().data();

    addHeader(QStringLiteral("General"), QStringLiteral("How Tarvo lives on your computer."));

    // The four switches.
    auto storing = [self](bool SettingsData::*field) {
        // Turns a field pointer into a switch callback: storing(&SettingsData::reduceMotion) gives
        // a function that writes the switch's state into reduceMotion.
        return [self, field](bool on) {
            if (self)
                self->change([field, on](SettingsData& d) { d.*field = on; });
        };
    };
    // The switch shows whether Tarvo really starts at login: a registration
    // that failed puts it back and says why underneath. The setting keeps
    // the wish, and the model tries again with every change.
    QWidget* launchRow =
        makeToggleRow(QStringLiteral("Launch at login"), QStringLiteral("Tarvo starts quietly with your computer."),
                      model().isLaunchAtLoginEnabled(), [self](bool on) {
                          if (!self)
                              return;
                          // The order matters: the wish is stored before the model brings the
                          // login item in step, and the row is redrawn last so that it shows the
                          // outcome.
                          self->change([on](SettingsData& d) { d.launchAtLogin = on; });
                          self->model().keepLoginItemInStep();
                          self->showLoginItemState();
                      });
    // The row comes back as a plain widget, so its switch is looked up inside it. This and the
    // error label must be set before showLoginItemState(), which uses both unchecked.
    m_launchSwitch = launchRow->findChild<ActionSwitch*>();
    m_loginItemError = makeWrappingLabel(QString(), 10, Palette::danger());
    showLoginItemState();
    // Catches errors that change without a click on the switch, such as those from a later retry.
    connect(&model(), &AppModel::loginItemErrorChanged, this, &GeneralSettingsPane::showLoginItemState);
    // The error label has its own place under the launch row. The box layout skips a hidden widget
    // together with its spacing, so no gap shows while there is no error.
    addCard(PaneLayout::verticalStack(
        13, {makeToggleRow(QStringLiteral("Living desktop"), QStringLiteral("Draw the weather behind your windows."),
                           stored.desktopEnabled, storing(&SettingsData::desktopEnabled)),
             makeSeparator(),
             makeToggleRow(QStringLiteral("Follow the time of day"),
                           QStringLiteral("Add nighttime ambience after dark without changing the scene."),
                           stored.autoDayNight, storing(&SettingsData::autoDayNight)),
             makeSeparator(), launchRow, m_loginItemError, makeSeparator(),
             makeToggleRow(QStringLiteral("Temperature in the menu bar"),
                           QStringLiteral("Show the current temperature next to the snowflake."),
                           stored.showTemperatureInMenuBar, storing(&SettingsData::showTemperatureInMenuBar))}));

    // Behind the glass.
    m_backgroundDetail->setText(backgroundText(stored.backgroundMode));
    // Segment 0 is the scene and segment 1 the user's wallpaper. The titles, the starting index
    // and the callback all rely on that order and must change together.
    auto* background = new ActionSegmented(
        {QStringLiteral("Tarvo scene"), QStringLiteral("My wallpaper")},
        stored.backgroundMode == BackgroundMode::scene ? 0 : 1, [self](int index) {
            if (!self)
                return;
            const BackgroundMode mode = index == 0 ? BackgroundMode::scene : BackgroundMode::desktop;
            self->change([mode](SettingsData& d) { d.backgroundMode = mode; });
            // Read back from the store, so the text describes the mode that is stored.
            self->m_backgroundDetail->setText(backgroundText(self->settings().data().backgroundMode));
        });
    addCard(
        PaneLayout::verticalStack(10, {cardTitle(QStringLiteral("Behind the glass")), background, m_backgroundDetail}));

    // Wallpaper.
    m_wallpaperStatus = makeWrappingLabel(QString(), 9, Palette::secondary());
    refreshWallpaperStatus();
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    buttonRow->addWidget(secondaryButton(QStringLiteral("Set scene as wallpaper"), [self] {
        if (!self)
            return;
        self->model().setSceneAsWallpaper();
        // The toast is read after the action, so the status line repeats the message the model
        // holds at that moment.
        self->refreshWallpaperStatus(self->model().toast());
    }));
    buttonRow->addWidget(secondaryButton(QStringLiteral("Restore previous"), [self] {
        if (!self)
            return;
        self->model().restoreWallpaper();
        self->refreshWallpaperStatus(self->model().toast());
    }));
    buttonRow->addWidget(secondaryButton(QStringLiteral("Back up now"), [self] {
        if (!self)
            return;
        self->model().backupWallpaperNow();
        // No text is passed here: the line tells whether a backup is stored now.
        self->refreshWallpaperStatus();
    }));
    buttonRow->addStretch(1);
    addCard(PaneLayout::verticalStack(
        10, {cardTitle(QStringLiteral("Wallpaper")),
             makeWrappingLabel(QStringLiteral("Tarvo never changes your wallpaper unless you ask. "
                                              "Before it does, it saves the current one — including "
                                              "the file — so you can always come back."),
                               10, Palette::secondary()),
             buttons, m_wallpaperStatus}));

    // Calmer motion.
    addCard(makeToggleRow(QStringLiteral("Calmer motion"),
                          QStringLiteral("Fewer particles. Also respects reduced animations and power saving."),
                          stored.reduceMotion, storing(&SettingsData::reduceMotion)));

    // Late-night mode.
    QStringList modes;
    // The titles follow the order of allCases(), so a segment's index is also the mode's position
    // in that list; the third title stands for all[2].
    for (LateNightMode mode : LateNightMode::allCases())
        modes << mode.title();
    m_lateNight =
        new ActionSegmented(modes, int(LateNightMode::allCases().indexOf(stored.lateNightMode)), [self](int index) {
            const QList<LateNightMode>& all = LateNightMode::allCases();
            // Keeps all[index] within the list: with three modes only 0, 1 and 2 pass, and -1 for
            // no selection would be ignored.
            if (!self || index < 0 || index >= all.size())
                return;
            const LateNightMode mode = all[index];
            self->change([mode](SettingsData& d) { d.lateNightMode = mode; });
        });
    QPushButton* preview = secondaryButton(QStringLiteral("Toggle 30-second preview"), [self] {
        if (self)
            self->model().toggleNightPreview();
    });
    auto* previewRow = new QWidget;
    auto* previewLayout = new QHBoxLayout(previewRow);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(preview);
    previewLayout->addStretch(1);
    auto* segmentsRow = new QWidget;
    auto* segmentsLayout = new QHBoxLayout(segmentsRow);
    segmentsLayout->setContentsMargins(0, 0, 0, 0);
    segmentsLayout->addWidget(m_lateNight);
    // The stretch takes the spare width, so the segments stay at the left.
    segmentsLayout->addStretch(1);
    addCard(PaneLayout::verticalStack(
        10, {cardTitle(QStringLiteral("Tarvo Mode")),
             makeWrappingLabel(QStringLiteral("Tint the screen edges and slow falling snow. Scheduled mode fades in "
                                              "after 23:00 and out after 05:00."),
                               10, Palette::secondary()),
             segmentsRow,
             vignetteSlider(QStringLiteral("Size"), &SettingsData::vignetteSize, QStringLiteral("Narrow"),
                            QStringLiteral("Wide")),
             vignetteSlider(QStringLiteral("Opacity"), &SettingsData::vignetteOpacity, QStringLiteral("Clear"),
                            QStringLiteral("Strong")),
             vignetteSlider(QStringLiteral("Temperature"), &SettingsData::vignetteWarmth, QStringLiteral("Cool"),
                            QStringLiteral("Warm")),
             previewRow}));

    // The first function picks the field to follow and the second moves the selection, so a mode
    // changed elsewhere shows here too.
    followSettings(
        settings(), m_lateNight, [](const SettingsData& d) { return d.lateNightMode; },
        [self](LateNightMode mode) {
            if (self)
                self->m_lateNight->setSelected(int(LateNightMode::allCases().indexOf(mode)));
        });

    // The banner: the current one at once, then every change as it happens.
    if (PromotionStore* store = model().promotionStore()) {
        // showBanner() takes nothing from the signal and reads the store itself, so the first show
        // and later changes run the same way. Without a store no banner is shown.
        connect(store, &PromotionStore::bannerChanged, this, &GeneralSettingsPane::showBanner);
        showBanner();
    }
}

// The field pointer serves three times, for the starting value, for storing and for following, so
// one method builds the size, opacity and warmth rows.
QWidget* GeneralSettingsPane::vignetteSlider(const QString& title, double SettingsData::*field, const QString& low,
                                             const QString& high)
{
    QPointer<GeneralSettingsPane> self(this);
    auto* slider = new ActionSlider(settings().data().*field, [self, field](double value) {
        if (!self)
            return;
        // applyAll() is not handed the value, so it has to be in the store before that call.
        self->change([field, value](SettingsData& d) { d.*field = value; });
        // During a drag the overlay follows every step, not the debounced apply.
        self->model().applyAll(true);
    });
    slider->setAccessibleName(title);
    // The object name is the key vignetteSliderNamed() searches by, so the titles must stay
    // distinct among the sliders.
    slider->setObjectName(title);
    QPointer<ActionSlider> weakSlider(slider);
    followSettings(
        settings(), slider, [field](const SettingsData& d) { return d.*field; },
        [weakSlider](double value) {
            // A drag to 0.4 stores 0.4; when that value comes back it is equal and the slider is
            // left alone. A different value moves it.
            if (weakSlider && weakSlider->doubleValue() != value)
                weakSlider->setDoubleValue(value);
        });

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    layout->addWidget(fixedWidthLabel(plainLabel(title, 11, QFont::DemiBold, Palette::text()), 90));
    layout->addWidget(fixedWidthLabel(plainLabel(low, 10, QFont::Normal, Palette::secondary()), 50));
    layout->addWidget(slider, 1);
    layout->addWidget(fixedWidthLabel(plainLabel(high, 10, QFont::Normal, Palette::secondary()), 50));
    return row;
}

// Matches the whole title and returns null when no slider has it, as before the content is built.
ActionSlider* GeneralSettingsPane::vignetteSliderNamed(const QString& title) const
{
    return findChild<ActionSlider*>(title);
}

// A given text wins even when it is empty, which leaves the line blank; only a missing one falls
// back to the backup state.
void GeneralSettingsPane::refreshWallpaperStatus(const std::optional<QString>& text)
{
    if (text)
        m_wallpaperStatus->setText(*text);
    else if (!settings().data().wallpaperBackup.isEmpty())
        m_wallpaperStatus->setText(QStringLiteral("A copy of your current wallpaper is saved."));
    else
        m_wallpaperStatus->setText(QStringLiteral("No wallpaper backup yet."));
}

// Replaces the host instead of updating it: the old one goes first, so a withdrawn banner leaves
// nothing behind.
void GeneralSettingsPane::showBanner()
{
    if (m_bannerHost) {
        // The banner's own press can withdraw it: never delete the pressed
        // button inside its click.
        stack()->removeWidget(m_bannerHost);
        // deleteLater() waits for the event loop, so the host is hidden to vanish at once.
        m_bannerHost->hide();
        m_bannerHost->deleteLater();
        // The QPointer would clear itself only at the real deletion; until then bannerHost() would
        // still return the old host.
        m_bannerHost = nullptr;
    }
    PromotionStore* store = model().promotionStore();
    if (!store || !store->banner())
        return;
    PromotionButton* button = store->button(*store->banner(), QSizeF(bannerWidth, bannerHeight));
    auto* host = new QWidget;
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    // Pins the size the button came with, so the layout centres it in the full-width host without
    // stretching it.
    button->setFixedSize(button->size());
    layout->addWidget(button, 0, Qt::AlignHCenter);
    insertFullWidthAtTop(host);
    m_bannerHost = host;
}
