#pragma once

#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"

#include <QPointer>

class ActionSegmented;
class ActionSlider;
class ActionSwitch;
class QLabel;

// The first tab: how the application lives on the desktop, the scene or the
// user's own wallpaper, the wallpaper actions, calmer motion and the
// late-night mode with its vignette; the promotion banner, when there is
// one, above everything.
class GeneralSettingsPane : public SettingsPaneViewController
{
    Q_OBJECT

public:
    static constexpr int bannerWidth = 460;
    static constexpr int bannerHeight = 150;

    explicit GeneralSettingsPane(AppModel& model, QWidget* parent = nullptr);

    QLabel* backgroundDetail() const { return m_backgroundDetail; }
    QLabel* wallpaperStatus() const { return m_wallpaperStatus; }
    // Why launch at login is not as the user asked; hidden while it is.
    QLabel* loginItemError() const { return m_loginItemError; }
    ActionSegmented* lateNightSegments() const { return m_lateNight; }
    // The slider of the row titled `title` ("Size", "Opacity", "Temperature").
    ActionSlider* vignetteSliderNamed(const QString& title) const;
    // The banner's host view, when a banner is shown.
    QWidget* bannerHost() const { return m_bannerHost; }

    static QString backgroundText(BackgroundMode mode);

protected:
    void buildContent() override;

private:
    QWidget* vignetteSlider(const QString& title, double SettingsData::*field, const QString& low, const QString& high);
    // Shows `text`, or without one whether a backup exists.
    void refreshWallpaperStatus(const std::optional<QString>& text = std::nullopt);
    void showBanner();
    // The launch-at-login switch as the login item really is, and the
    // model's failure, if any, under it.
    void showLoginItemState();

    QLabel* m_backgroundDetail;
    QLabel* m_wallpaperStatus = nullptr;
    ActionSwitch* m_launchSwitch = nullptr;
    QLabel* m_loginItemError = nullptr;
    ActionSegmented* m_lateNight = nullptr;
    QPointer<QWidget> m_bannerHost;
};
