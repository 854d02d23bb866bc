#pragma once

#include "core/EffectID.h"
#include "core/WeatherSnapshot.h"

#include <QObject>
#include <QSizeF>
#include <QString>

#include <optional>

class QAbstractButton;
class QWidget;
class SettingsStore;

// What the status menu reads from and asks of the application: the
// settings, the forecast and its loading flag, the derived lines, the focus
// timer, the promotion banner, the available update and the model's
// actions. AppMenuModel speaks for the running application; tests hand in a
// fake. The signals announce the observable values; the menu subscribes to
// them queued, on the main loop.
class MenuModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~MenuModel() override;

    virtual SettingsStore& settings() = 0;
    virtual const std::optional<WeatherSnapshot>& weather() const = 0;
    virtual bool weatherLoading() const = 0;
    virtual EffectID activeEffect() const = 0;
    virtual QString weatherLine() const = 0;
    virtual QString locationLine() const = 0;
    virtual bool isNightPreviewActive() const = 0;

    // Applies the whole state now, cancelling a pending debounced apply.
    virtual void applyNow() = 0;
    virtual void refreshWeather() = 0;
    virtual void openScenes() = 0;   // the settings window at the Scenes pane
    virtual void openSettings() = 0; // the settings window at its last pane
    virtual void toggleNightPreview() = 0;
    virtual void reportBug() = 0;
    virtual void quit() = 0;
    // The sound engine's volume, at once.
    virtual void setVolume(double volume) = 0;

    // The focus timer.
    virtual bool focusRunning() const = 0;
    virtual QString focusDisplay() const = 0;
    virtual void startFocus(qint64 minutes) = 0;
    virtual void stopFocus() = 0;

    // The promotion: withdraws a banner that ran out; its text (the banner's
    // alt text) while one is shown; a button for it fitted into `fitting`
    // whose press opens the link while the banner is still shown (null
    // without a banner); and opening it from an ordinary menu item.
    virtual void expirePromotion() = 0;
    virtual std::optional<QString> bannerText() const = 0;
    virtual QAbstractButton* makeBannerButton(const QSizeF& fitting, QWidget* parent) = 0;
    virtual void openPromotion() = 0;

    // The version of the newer release on offer, if any, and its download.
    virtual std::optional<QString> availableUpdate() const = 0;
    virtual void openDownload() = 0;

Q_SIGNALS:
    void settingsChanged();
    void weatherChanged();
    void weatherLoadingChanged();
    void focusRemainingChanged();
    void focusRunningChanged();
    void bannerChanged();
    void updateChanged();
};
