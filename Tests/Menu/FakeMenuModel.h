/*
 * Plays the application behind the MenuModel interface for tests of the menu. A test sets the
 * public fields and the getters answer from them, while the actions mostly just add a word to one
 * list of calls: startFocus, for one, does not make focusRunning true. Setting a field emits no
 * signal, so a menu that waits for one has to be told separately. The settings are the exception,
 * being a real store on a temporary file whose changes are passed on as settingsChanged.
 */
#pragma once

#include "Tarvo/Menu/MenuModel.h"
#include "Tarvo/Model/SettingsStore.h"
#include "platform/defaults/DefaultsStore.h"

#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The application as the status menu sees it, with a settings store of its
// own; it records what the menu asks of it.
class FakeMenuModel final : public MenuModel
{
public:
    FakeMenuModel()
        : defaults(dir.filePath(QStringLiteral("settings.json")))
        , store(defaults)
    {
        connect(&store, &SettingsStore::dataChanged, this, &MenuModel::settingsChanged);
    }

    SettingsStore& settings() override { return store; }
    const std::optional<WeatherSnapshot>& weather() const override { return forecast; }
    bool weatherLoading() const override { return loading; }
    // An override in the settings wins over the forecast, and snow is the answer when there is
    // neither.
    EffectID activeEffect() const override
    {
        if (store.data().effectOverride)
            return *store.data().effectOverride;
        return forecast ? forecast->kind.effect() : EffectID(EffectID::snow);
    }
    QString weatherLine() const override
    {
        return forecast ? forecast->kind.label() + QStringLiteral(" \u00B7 ") + store.temperature(forecast->temperatureC)
                        : QStringLiteral("Choose a city to follow the sky");
    }
    QString locationLine() const override
    {
        return store.data().useLocation ? QStringLiteral("Current location") : store.data().city.name;
    }
    bool isNightPreviewActive() const override { return previewActive; }

    void applyNow() override { calls << QStringLiteral("apply"); }
    void refreshWeather() override { calls << QStringLiteral("refresh"); }
    void openScenes() override { calls << QStringLiteral("openScenes"); }
    void openSettings() override { calls << QStringLiteral("openSettings"); }
    void toggleNightPreview() override { calls << QStringLiteral("togglePreview"); }
    void reportBug() override { calls << QStringLiteral("reportBug"); }
    void quit() override { calls << QStringLiteral("quit"); }
    void setVolume(double volume) override { volumes.push_back(volume); }

    // There is no separate flag: a session runs as long as seconds are left.
    bool focusRunning() const override { return focusRemaining > 0; }
    QString focusDisplay() const override
    {
        // Both parts are padded to two digits: 125 seconds give 2 and 5, shown as 02:05. The width
        // is a minimum, so 6000 seconds show as 100:00.
        return QStringLiteral("%1:%2").arg(focusRemaining / 60, 2, 10, QLatin1Char('0')).arg(focusRemaining % 60, 2, 10,
                                                                                              QLatin1Char('0'));
    }
    // The minutes are part of the recorded text, so a test has to look for the whole of it, such
    // as "startFocus 25".
    void startFocus(qint64 minutes) override { calls << QStringLiteral("startFocus %1").arg(minutes); }
    void stopFocus() override { calls << QStringLiteral("stopFocus"); }

    void expirePromotion() override
    {
        calls << QStringLiteral("expire");
        // The call is recorded either way, but the banner goes only if the test has marked it as
        // expired.
        if (bannerExpired)
            banner.reset();
    }
    std::optional<QString> bannerText() const override { return banner; }
    // The button belongs to the parent, or to the caller if there is none. A click is recorded
    // under a name of its own, which tells it apart from openPromotion.
    QAbstractButton* makeBannerButton(const QSizeF& fitting, QWidget* parent) override
    {
        if (!banner)
            return nullptr;
        auto* button = new QPushButton(parent);
        button->setFixedSize(fitting.toSize());
        connect(button, &QPushButton::clicked, this, [this] { calls << QStringLiteral("bannerButton"); });
        return button;
    }
    void openPromotion() override { calls << QStringLiteral("openPromotion"); }

    std::optional<QString> availableUpdate() const override { return update; }
    void openDownload() override { calls << QStringLiteral("download"); }

    int count(const QString& call) const { return int(calls.count(call)); }

    // Declared before the store and its file, so the directory is made first and removed last.
    QTemporaryDir dir;
    DefaultsStore defaults;
    SettingsStore store;
    std::optional<WeatherSnapshot> forecast;
    bool loading = false;
    bool previewActive = false;
    int focusRemaining = 0;
    std::optional<QString> banner;
    bool bannerExpired = false;
    std::optional<QString> update;
    QStringList calls;
    std::vector<double> volumes;
};
