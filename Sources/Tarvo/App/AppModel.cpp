#include "Tarvo/App/AppModel.h"

#include "Tarvo/App/CommandLine.h"
#include "Tarvo/App/LoginItemSwitch.h"
#include "Tarvo/App/MailLink.h"
#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Weather/WeatherCache.h"

#include "core/ApplyMath.h"
#include "core/Clock.h"
#include "core/LogCategories.h"
#include "core/OverlayState.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrlQuery>

namespace {

const QString kCurrentLocation = QStringLiteral("Current location");

template <typename T>
std::unique_ptr<T> orDefault(std::unique_ptr<T> part)
{
    return part ? std::move(part) : std::make_unique<T>();
}

} // namespace

const QString AppModel::offlineText = QStringLiteral("Offline — showing the last forecast.");
const QString AppModel::focusDoneText = QStringLiteral("Focus session complete. Take a breath.");
const QString AppModel::settingsNotSavedText =
    QStringLiteral("Your settings could not be saved. Changes last only until Tarvo quits.");

AppModel::AppModel(AppModelParts parts, QObject* parent)
    : QObject(parent)
    , m_overlay(orDefault(std::move(parts.overlay)))
    , m_promotions(orDefault(std::move(parts.promotions)))
    , m_updates(orDefault(std::move(parts.updates)))
    , m_yeti(orDefault(std::move(parts.yeti)))
    , m_santa(orDefault(std::move(parts.santa)))
    , m_stars(orDefault(std::move(parts.stars)))
    , m_windowSnow(orDefault(std::move(parts.windowSnow)))
    , m_sound(orDefault(std::move(parts.sound)))
    , m_focus(std::make_unique<FocusTimer>(parts.scheduler ? *parts.scheduler : Scheduler::system()))
    , m_wallpaper(orDefault(std::move(parts.wallpaper)))
    , m_location(orDefault(std::move(parts.location)))
    , m_geocoder(orDefault(std::move(parts.geocoder)))
    , m_forecast(orDefault(std::move(parts.forecast)))
    , m_windows(orDefault(std::move(parts.windows)))
    , m_promotionStore(parts.promotionStore)
    , m_updateChecker(parts.updateChecker)
    , m_system(parts.system ? parts.system : new SystemEvents(this))
    , m_clock(parts.clock ? *parts.clock : Clock::system())
    , m_scheduler(parts.scheduler ? *parts.scheduler : Scheduler::system())
    , m_loginItem(parts.loginItem ? *parts.loginItem : LoginItemSwitch::system())
    , m_arguments(std::move(parts.arguments))
    , m_forecastCachePath(std::move(parts.forecastCachePath))
    , m_terminate(std::move(parts.terminate))
    , m_launchedAt(parts.launchedAt)
{
    // The settings are loaded once every controller exists; no controller
    // reads them while it is being made.
    Q_ASSERT(parts.settings);
    m_settings = parts.settings;

    QPointer<AppModel> self(this);
    m_focus->onFinish = [self] {
        if (self)
            self->m_sound->playCue(QStringLiteral("cue_chime"));
        if (self)
            self->setToast(focusDoneText);
    };
    m_overlay->setOnThunder([self] {
        if (self)
            self->m_sound->playCue(QStringLiteral("cue_thunder"));
    });
    m_windows->attach(*this);

    // Delivered on a later turn of the event loop, so that the changes the
    // launch switches make inside start() arrive after start() returns.
    connect(m_settings, &SettingsStore::dataChanged, this, &AppModel::settingsDidChange, Qt::QueuedConnection);
    connect(m_settings, &SettingsStore::saveFailed, this, [this] { setToast(settingsNotSavedText); });
}

AppModel::~AppModel() = default;

// Start-up ---------------------------------------------------------------

void AppModel::start()
{
    if (m_didStart)
        return;
    m_didStart = true;

    m_settings->keepUnreadableAside();
    applyLaunchSwitches();

    // The first window's delay counts from the launch: whatever it took to
    // get here (loading, connecting to the display, making the parts) is
    // already part of the wait. The desktop (the scene windows, the snow
    // world and its toys) then waits for that window, and for the status
    // menu that "--show-menu" opens, so the work of building it holds
    // neither up.
    const double launchedAgo = m_launchedAt ? std::max(0.0, m_scheduler.now() - *m_launchedAt) : 0.0;
    const auto delay = [launchedAgo](int ms) { return std::max(0.0, ms / 1000.0 - launchedAgo); };
    const SettingsData& s = m_settings->data();
    const QStringList switches = m_arguments.mid(1);
    // The window itself is made on the next turn, well ahead of its time,
    // so that only showing it is left for then.
    if (!s.hasOnboarded) {
        m_desktopWaits = m_awaitingFirstWindow = true;
        m_scheduler.after(0, this, [this] {
            if (!m_quitting)
                m_windows->prepareOnboarding();
        });
        m_firstWindowTimer = m_scheduler.after(delay(onboardingDelayMs), this, [this] {
            m_firstWindowTimer = 0;
            showFirstWindow([this] { showOnboarding(); });
        });
    } else if (switches.contains(QStringLiteral("--open-settings"))
               || (!s.launchAtLogin && m_arguments.size() == 1)) {
        m_desktopWaits = m_awaitingFirstWindow = true;
        m_scheduler.after(0, this, [this] {
            if (!m_quitting)
                m_windows->prepareSettings();
        });
        m_firstWindowTimer = m_scheduler.after(delay(settingsDelayMs), this, [this] {
            m_firstWindowTimer = 0;
            showFirstWindow([this] { openSettings(std::nullopt); });
        });
    }
    if (switches.contains(QStringLiteral("--show-menu"))) {
        m_desktopWaits = m_awaitingMenu = true;
        m_menuMarkTimer = m_scheduler.after(delay(showMenuDelayMs), this, [this] {
            m_menuMarkTimer = 0;
            m_awaitingMenu = false;
            releaseDesktop();
        });
    }

    if (!m_weather)
        setWeather(m_settings->data().lastWeather ? m_settings->data().lastWeather : readForecastCache());

    m_promotions->start();
    m_updates->start();
    if (!m_desktopWaits) {
        // Built from the next turn on, so that its first step is not one
        // turn with all of the start.
        m_desktopWaits = true;
        m_buildTimer = m_scheduler.after(0, this, [this] { buildDesktop(); });
    }
    startTimers();
    observeSystem();
    refreshWeather();
}

void AppModel::showFirstWindow(const std::function<void()>& show)
{
    show();
    m_awaitingFirstWindow = false;
    releaseDesktop();
}

void AppModel::releaseDesktop()
{
    // Time for the window manager to map what was just shown and for it to
    // paint before the desktop's windows keep the X server busy.
    if (m_desktopWaits && m_buildStep < 0 && !m_buildTimer && !m_awaitingFirstWindow && !m_awaitingMenu
        && !m_quitting)
        m_buildTimer = m_scheduler.after(desktopAfterFirstWindowMs / 1000.0, this, [this] { buildDesktop(); });
}

// The desktop is built once, in steps, each on its own turn of the event
// loop, the scene first. Until the last step applies are held back (they
// would find half a desktop); anything that asked for one in the meantime,
// or a change of screens, is carried out when the build ends.
void AppModel::buildDesktop()
{
    if (m_buildStep >= 0 || m_quitting)
        return;
    m_desktopWaits = true;
    m_applyAskedDuringBuild = false;
    m_screensChangedDuringBuild = false;
    buildDesktopStep(0);
}

void AppModel::buildDesktopStep(int step)
{
    m_buildTimer = 0;
    m_buildStep = step;
    const SettingsData s = m_settings->data();
    switch (step) {
    case 0:
        m_overlay->rebuildWindows();
        m_sound->setVolume(s.volume);
        break;
    case 1:
        applyOverlay(s);
        break;
    case 2:
        updateVisits();
        break;
    case 3:
        applySnow(s);
        break;
    default:
        applySound(s);
        m_buildStep = -1;
        m_desktopWaits = false;
        if (m_screensChangedDuringBuild)
            onScreensChanged();   // rebuilds and applies
        else if (m_applyAskedDuringBuild)
            applyAll(true);
        return;
    }
    m_buildTimer = m_scheduler.after(0, this, [this, step] { buildDesktopStep(step + 1); });
}

void AppModel::applyLaunchSwitches()
{
    CommandLine::applyLaunchSwitches(m_arguments.mid(1), *m_settings);
}

void AppModel::startTimers()
{
    m_refreshTimer = m_scheduler.every(refreshIntervalMs / 1000.0, this, [this] { refreshWeather(); });
    m_scheduler.every(lateNightIntervalMs / 1000.0, this, [this] {
        if (m_settings->data().lateNightMode != LateNightMode::off)
            applyAll(true);
    });
}

void AppModel::observeSystem()
{
    m_system->start();
    connect(m_system, &SystemEvents::screenParametersChanged, this, &AppModel::onScreensChanged);
    connect(m_system, &SystemEvents::didWake, this, &AppModel::onWake);
    connect(m_system, &SystemEvents::accessibilityDisplayOptionsChanged, this, [this] { applyAll(true); });
    connect(m_system, &SystemEvents::powerStateChanged, this, [this] { applyAll(true); });
    connect(m_system, &SystemEvents::didBecomeActive, this, [this] { applyAll(true); });
    connect(m_system, &SystemEvents::screensDidSleep, this, &AppModel::pauseVisuals);
    connect(m_system, &SystemEvents::screensDidWake, this, [this] {
        resumeVisuals();
        applyAll(true);
    });
    connect(m_system, &SystemEvents::didHide, this, &AppModel::pauseVisuals);
    connect(m_system, &SystemEvents::didUnhide, this, [this] {
        resumeVisuals();
        applyAll(true);
    });
}

void AppModel::onScreensChanged()
{
    if (m_desktopWaits) {
        // Not built yet: the build finds the screens as they are then. The
        // windows made by steps already taken are rebuilt once it ends.
        if (m_buildStep >= 0)
            m_screensChangedDuringBuild = true;
        return;
    }
    m_overlay->rebuildWindows();
    m_windowSnow->refreshScreens();
    m_yeti->hide();
    m_santa->restartIfRunning();
    m_stars->closeWindow();
    applyAll(true);
}

void AppModel::onWake()
{
    applyAll(true);
    if (ApplyMath::needsRefreshAfterWake(m_weather, m_clock.now()))
        refreshWeather();
}

void AppModel::pauseVisuals()
{
    m_visualsPaused = true;
    updateVisits();
    m_overlay->pause();
    m_windowSnow->setPaused(true);
    m_sound->setPaused(true);
}

void AppModel::resumeVisuals()
{
    m_visualsPaused = false;
    updateVisits();
    m_overlay->resume();
    m_windowSnow->setPaused(false);
    m_sound->setPaused(false);
}

void AppModel::openSettings(std::optional<SettingsSection> section)
{
    m_windows->showSettings(section);
}

void AppModel::showOnboarding()
{
    m_windows->showOnboarding();
}

void AppModel::quit()
{
    // Nothing more is built or opened on the way out.
    m_quitting = true;
    m_scheduler.cancel(m_buildTimer);
    m_scheduler.cancel(m_firstWindowTimer);
    m_scheduler.cancel(m_menuMarkTimer);
    m_buildTimer = m_firstWindowTimer = m_menuMarkTimer = 0;
    m_buildStep = -1;
    m_sound->stopAll();
    m_overlay->shutdown();
    m_windowSnow->stopTimer();
    m_windowSnow->closeWindows();
    m_yeti->update(false, true); // switched off: its walk cancelled and the yeti hidden
    m_santa->stop();
    m_stars->update(false, true);
    if (m_terminate)
        m_terminate();
    else
        QCoreApplication::quit();
}

// Apply pipeline -----------------------------------------------------------

void AppModel::settingsDidChange()
{
    keepLoginItemInStep();
    applyAll(false);
}

bool AppModel::isLaunchAtLoginEnabled() const
{
    return m_loginItem.isEnabled();
}

void AppModel::keepLoginItemInStep()
{
    const bool wish = m_settings->data().launchAtLogin;
    QString reason;
    if (wish == m_loginItem.isEnabled() || m_loginItem.set(wish, &reason)) {
        if (m_loginItemError) {
            m_loginItemError.reset();
            Q_EMIT loginItemErrorChanged();
        }
        return;
    }
    const QString error = (wish ? QStringLiteral("Launch at login could not be switched on: %1")
                                : QStringLiteral("Launch at login could not be switched off: %1"))
                              .arg(reason.isEmpty() ? QStringLiteral("the login item did not change.") : reason);
    // Every settings change tries again; the same failure is said only once.
    if (m_loginItemError == error)
        return;
    qCWarning(lcSettings).noquote() << error;
    m_loginItemError = error;
    Q_EMIT loginItemErrorChanged();
}

void AppModel::applyAll(bool immediate)
{
    if (m_applyTimer != 0) {
        m_scheduler.cancel(m_applyTimer);
        m_applyTimer = 0;
    }
    if (m_desktopWaits) {
        // The desktop's build applies the state as it is then; one that has
        // already taken steps applies again at its end.
        if (m_buildStep > 0)
            m_applyAskedDuringBuild = true;
        return;
    }
    if (immediate) {
        performApply();
        return;
    }
    m_applyTimer = m_scheduler.after(applyDelayMs / 1000.0, this, [this] {
        m_applyTimer = 0;
        performApply();
    });
}

void AppModel::performApply()
{
    const SettingsData s = m_settings->data();
    applyOverlay(s);
    updateVisits();
    applySnow(s);
    applySound(s);
}

void AppModel::applyOverlay(const SettingsData& s)
{
    m_isDesktopVisible = s.desktopEnabled;
    Q_EMIT desktopVisibleChanged();

    OverlayState state;
    state.scene = s.scene;
    state.effect = activeEffect();
    state.intensity = activeIntensity();
    state.wind = m_weather ? m_weather->windSpeed : ApplyMath::noForecastWind;
    state.backgroundMode = s.backgroundMode;
    state.reduceMotion = motionReduced();
    state.enabled = m_isDesktopVisible;
    state.desktopOnly = s.desktopOnlyEffects;
    state.nightAmount = nightAmount();
    state.vignetteSize = s.vignetteSize;
    state.vignetteOpacity = s.vignetteOpacity;
    state.vignetteWarmth = s.vignetteWarmth;
    m_overlay->apply(state);
}

void AppModel::applySnow(const SettingsData& s)
{
    m_windowSnow->setAvalancheEnabled(s.windowAvalanche);
    m_windowSnow->setToyVisibility(s.showPlough, s.showSled, s.showTrees, s.showSnowballs);
    m_windowSnow->update(m_isDesktopVisible && s.snowOnWindows, s.desktopOnlyEffects, activeEffect(),
                         activeIntensity(), motionReduced());
}

void AppModel::applySound(const SettingsData& s)
{
    m_sound->setEnabled(s.soundEnabled);
    m_sound->setVolume(s.volume);
    m_sound->update(s.scene, activeVariant(), activeEffect());
}

void AppModel::updateVisits()
{
    const bool reduced = motionReduced();
    const SettingsData& s = m_settings->data();
    const bool on = m_isDesktopVisible && !m_visualsPaused;
    m_yeti->update(on && s.showYeti, reduced);
    m_santa->update(on && s.showSanta, reduced);
    m_stars->update(on && s.shootingStars, reduced);
}

QDateTime AppModel::localNow() const
{
    return m_clock.now().toLocalTime();
}

EffectID AppModel::activeEffect() const
{
    return ApplyMath::activeEffect(m_settings->data().effectOverride, m_weather);
}

SceneVariant AppModel::activeVariant() const
{
    return ApplyMath::activeVariant(m_settings->data().autoDayNight, m_weather, localNow());
}

double AppModel::activeIntensity() const
{
    return ApplyMath::activeIntensity(m_settings->data().intensity, m_weather);
}

bool AppModel::motionReduced() const
{
    return ApplyMath::motionReduced(m_settings->data().reduceMotion, m_system->reduceMotion(), m_system->lowPower());
}

double AppModel::nightAmount() const
{
    return ApplyMath::nightAmount(m_settings->data().lateNightMode, localNow(), m_nightPreviewUntil);
}

QString AppModel::weatherLine() const
{
    if (!m_weather)
        return QStringLiteral("Choose a city to follow the sky");
    return m_weather->kind.label() + QStringLiteral(" · ") + m_settings->temperature(m_weather->temperatureC);
}

QString AppModel::locationLine() const
{
    const SettingsData& s = m_settings->data();
    // A forecast kept from elsewhere (the service failed after the place
    // changed) is shown under its own place's name.
    if (m_weather
        && (m_weather->latitude != ApplyMath::roundCoordinate(s.city.latitude)
            || m_weather->longitude != ApplyMath::roundCoordinate(s.city.longitude)))
        return m_weather->cityName;
    return s.useLocation ? kCurrentLocation : s.city.name;
}

// Weather refresh ------------------------------------------------------------
//
// Each refresh carries its generation. A newer refresh (or anything that
// supersedes it) moves the generation on, and every step checks it after its
// wait: a superseded refresh changes nothing at all, not even the city.

void AppModel::refreshWeather()
{
    const quint64 generation = ++m_refreshGeneration;
    m_location->cancel();
    m_geocoder->cancel();
    m_forecast->cancel();

    setWeatherLoading(true);
    setWeatherError(std::nullopt);

    const SettingsData& s = m_settings->data();
    const City city = s.city;
    if (!s.useLocation) {
        askForecast(generation, city);
        return;
    }

    QPointer<AppModel> self(this);
    m_location->currentLocation([self, generation](const LocationSource::Result& located) {
        if (!self || !self->isCurrentRefresh(generation))
            return;
        if (!located.fix) {
            if (located.failure.kind != LocationSource::Failure::cancelled)
                self->refreshFailed(generation, located.failure.message, FailureShown::location);
            return;
        }
        const LocationSource::Fix fix = *located.fix;
        self->m_geocoder->cityName(fix.latitude, fix.longitude, [self, generation, fix](const std::optional<QString>& name) {
            if (!self || !self->isCurrentRefresh(generation))
                return;
            const City here{name.value_or(kCurrentLocation), kCurrentLocation, ApplyMath::roundCoordinate(fix.latitude),
                            ApplyMath::roundCoordinate(fix.longitude)};
            self->m_settings->update([&](SettingsData& d) { d.city = here; });
            if (self->isCurrentRefresh(generation))
                self->askForecast(generation, here);
        });
    });
}

void AppModel::askForecast(quint64 generation, const City& city)
{
    QPointer<AppModel> self(this);
    m_forecast->forecast(ApplyMath::roundCoordinate(city.latitude), ApplyMath::roundCoordinate(city.longitude), city.name,
                         [self, generation](const ForecastSource::Result& result) {
                             if (!self || !self->isCurrentRefresh(generation))
                                 return;
                             if (result.snapshot)
                                 self->refreshSucceeded(generation, *result.snapshot);
                             else if (result.failure.kind == ForecastSource::Failure::offline)
                                 self->refreshFailed(generation, result.failure.message, FailureShown::offline);
                             else if (result.failure.kind != ForecastSource::Failure::cancelled)
                                 self->refreshFailed(generation, result.failure.message, FailureShown::forecast);
                         });
}

void AppModel::refreshSucceeded(quint64 generation, const WeatherSnapshot& snapshot)
{
    if (!isCurrentRefresh(generation))
        return;
    setWeather(snapshot);
    m_settings->update([&](SettingsData& d) { d.lastWeather = snapshot; });
    setWeatherLoading(false);
    setWeatherError(std::nullopt);
    writeForecastCache(snapshot);
    applyAll(true);
}

void AppModel::refreshFailed(quint64 generation, const QString& message, FailureShown shown)
{
    if (!isCurrentRefresh(generation))
        return;
    setWeatherLoading(false);
    std::optional<WeatherSnapshot> fallback = readForecastCache();
    if (!fallback)
        fallback = m_weather;
    if (fallback) {
        setWeather(fallback);
        // "Offline" only when the service could not be reached. A location
        // that was refused or never came says what happened, or the user
        // never learns to choose a city; a service that answered with an
        // error, too late or with something unreadable is named too.
        switch (shown) {
        case FailureShown::offline: setWeatherError(offlineText); break;
        case FailureShown::location: setWeatherError(message); break;
        case FailureShown::forecast: setWeatherError(message + QStringLiteral(" Showing the last forecast.")); break;
        }
    } else {
        setWeatherError(message);
    }
    applyAll(true);
}

QString AppModel::forecastCachePath() const
{
    return m_forecastCachePath.isEmpty() ? WeatherCache::filePath() : m_forecastCachePath;
}

std::optional<WeatherSnapshot> AppModel::readForecastCache() const
{
    return WeatherCache::load(forecastCachePath());
}

void AppModel::writeForecastCache(const WeatherSnapshot& snapshot) const
{
    WeatherCache::save(snapshot, forecastCachePath());
}

// Actions ------------------------------------------------------------------

void AppModel::selectCity(const City& city)
{
    m_settings->update([&](SettingsData& d) { d.city = city; });
    m_settings->update([](SettingsData& d) { d.useLocation = false; });
    refreshWeather();
}

void AppModel::finishOnboarding(const City& city, SceneID scene, bool useLocation)
{
    m_settings->update([&](SettingsData& d) { d.city = city; });
    m_settings->update([&](SettingsData& d) { d.scene = scene; });
    m_settings->update([&](SettingsData& d) { d.useLocation = useLocation; });
    m_settings->update([](SettingsData& d) { d.hasOnboarded = true; });
    m_windows->closeOnboarding();
    refreshWeather();
}

void AppModel::backupWallpaperNow()
{
    const int copied = m_wallpaper->backupCurrentWallpapers(*m_settings);
    if (copied <= 0)
        setToast(QStringLiteral("Nothing to back up on this display."));
    else
        setToast(QStringLiteral("Saved %1 wallpaper(s) just in case.").arg(copied));
}

void AppModel::setSceneAsWallpaper()
{
    const std::optional<QString> error = m_wallpaper->setSceneWallpaper(m_settings->data().scene, *m_settings);
    setToast(error ? *error : QStringLiteral("Wallpaper set. You can restore the previous one from Settings."));
}

void AppModel::restoreWallpaper()
{
    const std::optional<QString> error = m_wallpaper->restorePreviousWallpaper(*m_settings);
    setToast(error ? *error : QStringLiteral("Previous wallpaper restored."));
}

bool AppModel::isNightPreviewActive() const
{
    return ApplyMath::isPreviewRunning(m_nightPreviewUntil, m_clock.now());
}

void AppModel::toggleNightPreview()
{
    if (isNightPreviewActive()) {
        m_nightPreviewUntil.reset();
    } else {
        const QDateTime end = m_clock.now().addMSecs(nightPreviewMs);
        m_nightPreviewUntil = end;
        // Only the expiry of this very preview ends it: a preview stopped and
        // started again keeps its own 30 seconds.
        m_scheduler.after(nightPreviewMs / 1000.0, this, [this, end] {
            if (m_nightPreviewUntil && *m_nightPreviewUntil == end) {
                m_nightPreviewUntil.reset();
                applyAll(true);
            }
        });
    }
    applyAll(true);
}

QUrl AppModel::bugReportUrl(const QString& supportAddress, const QString& version)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportAddress);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Tarvo bug report — v") + version);
    query.addQueryItem(QStringLiteral("body"),
                       QStringLiteral("What happened?\n\nHow can we reproduce it?\n\nWhat did you expect instead?\n"));
    url.setQuery(query);
    return url;
}

void AppModel::reportBug()
{
    const QUrl url = bugReportUrl(AppConfig::supportEmail(), AppConfig::version());
    // Where no mail program takes it, the address is shown to copy.
    if (url.isValid())
        MailLink::open(url, AppConfig::supportEmail());
}

// Published values -------------------------------------------------------------

void AppModel::setWeather(const std::optional<WeatherSnapshot>& weather)
{
    m_weather = weather;
    Q_EMIT weatherChanged();
}

void AppModel::setWeatherLoading(bool loading)
{
    m_weatherLoading = loading;
    Q_EMIT weatherLoadingChanged();
}

void AppModel::setWeatherError(const std::optional<QString>& error)
{
    m_weatherError = error;
    Q_EMIT weatherErrorChanged();
}

void AppModel::setToast(const QString& toast)
{
    m_toast = toast;
    Q_EMIT toastChanged();
}
