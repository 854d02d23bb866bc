#pragma once

#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"

#include <QPointer>
#include <QPushButton>

class QLabel;

// The last tab: the application's icon, name, version and system, the
// download of a newer release when one is known, the bug report, what the
// application sends and reads, and the links to the maker and the forecast
// provider.
class AboutSettingsPane : public SettingsPaneViewController
{
    Q_OBJECT

public:
    explicit AboutSettingsPane(AppModel& model, QWidget* parent = nullptr);

    QPushButton* updateButton() const { return m_updateButton; }
    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* iconView() const { return m_iconView; }

    static QString versionText();

protected:
    void buildContent() override;

private:
    QPointer<QPushButton> m_updateButton;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_iconView = nullptr;
};
