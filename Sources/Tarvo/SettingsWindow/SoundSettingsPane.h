#pragma once

#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"

class ActionSlider;
class QLabel;

// The fifth tab: ambient sound on or off, its volume and a test chime.
class SoundSettingsPane : public SettingsPaneViewController
{
    Q_OBJECT

public:
    explicit SoundSettingsPane(AppModel& model, QWidget* parent = nullptr);

    ActionSlider* volumeSlider() const { return m_slider; }
    QLabel* percentLabel() const { return m_percent; }

protected:
    void buildContent() override;

private:
    ActionSlider* m_slider = nullptr;
    QLabel* m_percent = nullptr;
};
