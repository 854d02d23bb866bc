/*
 * Fills the sound tab with a switch for the ambient sound, a volume row and a chime button. Values
 * travel both ways: a change by the user goes through change() into the settings, and
 * followSettings() carries the stored volume back to the slider and its label. Moving the slider
 * also sets the level on the model's sound directly. The chime leaves the settings as they are.
 */
#include "Tarvo/SettingsWindow/SoundSettingsPane.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/SettingsWindow/PercentText.h"
#include "Tarvo/SettingsWindow/SettingsFollow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

SoundSettingsPane::SoundSettingsPane(AppModel& model, QWidget* parent)
    : SettingsPaneViewController(model, parent)
{
}

void SoundSettingsPane::buildContent()
{
    // Becomes null when the pane is destroyed, so a callback that comes later does nothing instead
    // of reaching a dead pane.
    QPointer<SoundSettingsPane> self(this);
    addHeader(QStringLiteral("Sound"), QStringLiteral("Wind, fire and rain — synthesized for Tarvo, never sampled."));

    QWidget* ambient = makeToggleRow(QStringLiteral("Ambient sound"),
                                     QStringLiteral("A quiet bed that follows the scene and the weather."),
                                     settings().data().soundEnabled, [self](bool on) {
                                         if (self)
                                             self->change([on](SettingsData& d) { d.soundEnabled = on; });
                                     });

    const double volume = settings().data().volume;
    // Made before the slider, because the slider's callback writes to this label.
    m_percent = plainLabel(PercentText::truncated(volume), 11, QFont::Normal, Palette::secondary());
    m_percent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A text narrower than 34 pixels still takes 34, so the slider beside it keeps its width while
    // the number gains or loses a digit.
    m_percent->setMinimumWidth(34);
    m_slider = new ActionSlider(volume, [self](double value) {
        if (!self)
            return;
        self->change([value](SettingsData& d) { d.volume = value; });
        // The beds take the new level now, not at the debounced apply.
        self->model().sound().setVolume(value);
        self->m_percent->setText(PercentText::truncated(value));
    });
    m_slider->setAccessibleName(QStringLiteral("Volume"));
    m_slider->setMinimumWidth(260);

    // Guarded one by one: if either widget is gone, the other still gets the stored value.
    QPointer<ActionSlider> slider(m_slider);
    QPointer<QLabel> percent(m_percent);
    followSettings(
        settings(), this, [](const SettingsData& d) { return d.volume; },
        [slider, percent](double value) {
            if (slider)
                slider->setDoubleValue(value);
            if (percent)
                percent->setText(PercentText::rounded(value));
        });

    auto* volumeRow = new QWidget;
    auto* row = new QHBoxLayout(volumeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel* title = plainLabel(QStringLiteral("Volume"), 11, QFont::Normal, Palette::secondary());
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(title);
    // The slider alone has a stretch factor, so the width the row has to spare goes to it and the
    // two labels keep to their texts.
    row->addWidget(m_slider, 1);
    row->addWidget(m_percent);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(ambient);
    column->addWidget(makeSeparator());
    column->addWidget(volumeRow);
    column->addWidget(makeWrappingLabel(
        QStringLiteral("The cabin adds fire. Rain adds rain. Night adds the small hours."), 9, Palette::secondary()));
    addCard(content);

    addNatural(secondaryButton(QStringLiteral("Play a chime"), [self] {
        if (self)
            self->model().sound().playCue(QStringLiteral("cue_chime"));
    }));
}
