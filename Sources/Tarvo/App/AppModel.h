#pragma once

#include "Tarvo/App/AppModelParts.h"
#include "Tarvo/App/FocusTimer.h"
#include "core/Scheduler.h"
#include "Tarvo/App/SettingsSection.h"

#include "core/City.h"
#include "core/EffectID.h"
#include "core/SceneID.h"
#include "core/SceneVariant.h"
#include "core/WeatherSnapshot.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class PromotionStore;
class SettingsStore;
class UpdateChecker;
struct SettingsData;

// The single owner and orchestrator of the running program: it holds the
// settings, the forecast and every controller, turns each settings change
// into a debounced apply, reacts to the system's events and fetches the
// forecast. Every screen and menu holds it.
class AppModel : public QObject
{
    Q_OBJECT

public:
    explicit AppModel(AppModelParts parts, QObject* parent = nullptr);
    ~AppModel() override;

    SettingsStore& settings() { return *m_settings; }
    const SettingsStore& settings() const { return *m_settings; }
    OverlayDriver& overlay() { return *m_overlay; }
    ServiceDriver& promotions() { return *m_promotions; }
    ServiceDriver& updates() { return *m_updates; }
    SoundDriver& sound() { return *m_sound; }
    SnowDriver& windowSnow() { return *m_windowSnow; }
    FocusTimer& focus() { return *m_focus; }
    SystemEvents& system() { return *m_system; }
    // The online services themselves, for the menu and the panes; null when
    // the model runs without them (tests).
    PromotionStore* promotionStore() const { return m_promotionStore; }
    UpdateChecker* updateChecker() const { return m_updateChecker; }

    // Published values: each assignment is announced by its signal.
    const std::optional<WeatherSnapshot>& weather() const { return m_weather; }
    bool weatherLoading() const { return m_weatherLoading; }
    const std::optional<QString>& weatherError() const { return m_weatherError; }
    const std::optional<QString>& toast() const { return m_toast; }
    bool isDesktopVisible() const { return m_isDesktopVisible; }
    bool visualsPaused() const { return m_visualsPaused; }

    // Whether the login item is registered now, whatever the settings wish.
    bool isLaunchAtLoginEnabled() const;
    // Why the login item is not in step with the settings' launchAtLogin,
    // from the last time it could not be put there; nothing once it is.
    const std::optional<QString>& loginItemError() const { return m_loginItemError; }
    // Registers or unregisters the login item to match the settings now. A
    // failure is said once, on standard error and as loginItemError(), and
    // not again while the same failure repeats; the settings keep the wish,
    // and every later change tries again.
    void keepLoginItemInStep();

    // Start-up, once: launch switches, the last forecast, the services, the
    // overlay, the first apply, timers, system events, a refresh and the
    // first window.
    void start();
    void openSettings(std::optional<SettingsSection> section);
    void showOnboarding();
    // The orderly shutdown of the status menu's Quit: silence first.
    void quit();

    // Apply pipeline. immediate: now, cancelling a pending apply; else 70 ms
    // later unless a newer request comes first.
    void applyAll(bool immediate);

    // Derived values, computed afresh on every read.
    EffectID activeEffect() const;
    SceneVariant activeVariant() const;
    double activeIntensity() const;
    bool motionReduced() const;
    double nightAmount() const;
    QString weatherLine() const;
    QString locationLine() const;

    // Weather refresh: supersedes the one in flight and returns at once.
    void refreshWeather();

    // Actions.
    void selectCity(const City& city);
    void finishOnboarding(const City& city, SceneID scene, bool useLocation);
    void backupWallpaperNow();
    void setSceneAsWallpaper();
    void restoreWallpaper();
    void toggleNightPreview();
    bool isNightPreviewActive() const;
    void reportBug();
    // The mail link reportBug() opens.
    static QUrl bugReportUrl(const QString& supportAddress, const QString& version);

    static constexpr int applyDelayMs = 70;
    static constexpr int refreshIntervalMs = 1200 * 1000;
    static constexpr int lateNightIntervalMs = 30 * 1000;
    static constexpr int nightPreviewMs = 30 * 1000;
    // The first window's delays, counted from the process's start when the
    // parts say when that was.
    static constexpr int onboardingDelayMs = 700;
    static constexpr int settingsDelayMs = 600;
    // When a first window is due, the desktop is built this long after it
    // was shown: time for the window manager to map it and for it to paint
    // before the desktop's windows keep the X server busy.
    static constexpr int desktopAfterFirstWindowMs = 150;
    // With "--show-menu" the status menu opens this long after the launch;
    // the desktop waits for that too, as for a first window.
    static constexpr int showMenuDelayMs = 1400;
    // Whether the desktop is still to be built or being built. It is built
    // in steps, each in its own turn of the event loop, so that no turn
    // holds the GUI thread for long: the scene and weather windows, their
    // state, the visitors, the snow world, the sound.
    bool isDesktopPending() const { return m_desktopWaits; }

    static const QString offlineText; // "Offline — showing the last forecast."
    static const QString focusDoneText;
    // Shown once when the settings file cannot be written (a full disk, a
    // read-only folder).
    static const QString settingsNotSavedText;

Q_SIGNALS:
    void weatherChanged();
    void weatherLoadingChanged();
    void weatherErrorChanged();
    void toastChanged();
    void desktopVisibleChanged();
    void loginItemErrorChanged();

private:
    void settingsDidChange();
    void performApply();
    void updateVisits();
    void applyLaunchSwitches();
    void startTimers();
    void observeSystem();
    void buildDesktop();
    void buildDesktopStep(int step);
    void applyOverlay(const SettingsData& s);
    void applySnow(const SettingsData& s);
    void applySound(const SettingsData& s);
    void showFirstWindow(const std::function<void()>& show);
    // Builds the desktop shortly once nothing it waits for is outstanding.
    void releaseDesktop();
    void onScreensChanged();
    void onWake();
    void pauseVisuals();
    void resumeVisuals();
    QDateTime localNow() const;

    // The refresh, step by step; `generation` tells a superseded one.
    void askForecast(quint64 generation, const City& city);
    void refreshSucceeded(quint64 generation, const WeatherSnapshot& snapshot);
    // How a failure reads when an earlier forecast is shown in its place.
    enum class FailureShown { offline, location, forecast };
    void refreshFailed(quint64 generation, const QString& message, FailureShown shown);
    bool isCurrentRefresh(quint64 generation) const { return generation == m_refreshGeneration; }
    QString forecastCachePath() const;
    std::optional<WeatherSnapshot> readForecastCache() const;
    void writeForecastCache(const WeatherSnapshot& snapshot) const;

    void setWeather(const std::optional<WeatherSnapshot>& weather);
    void setWeatherLoading(bool loading);
    void setWeatherError(const std::optional<QString>& error);
    void setToast(const QString& toast);

    std::unique_ptr<OverlayDriver> m_overlay;
    std::unique_ptr<ServiceDriver> m_promotions;
    std::unique_ptr<ServiceDriver> m_updates;
    std::unique_ptr<VisitorDriver> m_yeti;
    std::unique_ptr<VisitorDriver> m_santa;
    std::unique_ptr<VisitorDriver> m_stars;
    std::unique_ptr<SnowDriver> m_windowSnow;
    std::unique_ptr<SoundDriver> m_sound;
    std::unique_ptr<FocusTimer> m_focus;
    std::unique_ptr<WallpaperDriver> m_wallpaper;
    std::unique_ptr<LocationSource> m_location;
    std::unique_ptr<Geocoder> m_geocoder;
    std::unique_ptr<ForecastSource> m_forecast;
    std::unique_ptr<WindowsDriver> m_windows;
    PromotionStore* m_promotionStore = nullptr;
    UpdateChecker* m_updateChecker = nullptr;
    SettingsStore* m_settings = nullptr; // given, not owned
    SystemEvents* m_system = nullptr;    // given, or a child of the model
    Clock& m_clock;
    Scheduler& m_scheduler;
    LoginItemSwitch& m_loginItem;
    QStringList m_arguments;
    QString m_forecastCachePath;
    std::function<void()> m_terminate;

    bool m_visualsPaused = false;
    std::optional<QDateTime> m_nightPreviewUntil;
    std::optional<WeatherSnapshot> m_weather;
    bool m_weatherLoading = false;
    std::optional<QString> m_weatherError;
    std::optional<QString> m_toast;
    std::optional<QString> m_loginItemError;
    bool m_isDesktopVisible = false;
    quint64 m_refreshGeneration = 0;
    Scheduler::TimerId m_applyTimer = 0;
    Scheduler::TimerId m_refreshTimer = 0;
    bool m_didStart = false;
    std::optional<double> m_launchedAt;
    // True from start() until the desktop is built, while a first window
    // goes ahead of it and while its steps run; applies wait for the build.
    bool m_desktopWaits = false;
    // The step of the desktop's build taken last, -1 while none is under way.
    int m_buildStep = -1;
    Scheduler::TimerId m_buildTimer = 0;
    Scheduler::TimerId m_firstWindowTimer = 0;
    Scheduler::TimerId m_menuMarkTimer = 0;
    // What the desktop still waits for before it is built.
    bool m_awaitingFirstWindow = false;
    bool m_awaitingMenu = false;
    // Asked for while the build ran: an apply (the state changed under the
    // steps already taken), a rebuild for changed screens.
    bool m_applyAskedDuringBuild = false;
    bool m_screensChangedDuringBuild = false;
    bool m_quitting = false;
};
