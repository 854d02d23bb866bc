/*
 * Presents the application model through the MenuModel interface: getters read from the model,
 * commands are passed on to it, and its change signals are relayed as MenuModel's own. The
 * promotion store and the update checker are optional and arrive through setters. Both are held by
 * guarded pointers that turn null when the object is destroyed, so they are tested before use. The
 * application model is held by reference and must outlive this object.
 */
#include "Tarvo/Menu/AppMenuModel.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Services/PromotionButton.h"
#include "Tarvo/Services/PromotionStore.h"
#include "Tarvo/Services/UpdateChecker.h"

#include <QDesktopServices>

AppMenuModel::AppMenuModel(AppModel& model, QObject* parent)
    : MenuModel(parent)
    , m_model(model)
{
    // Signals are connected to signals, so listeners need only this object and no slot runs in
    // between.
    connect(&model.settings(), &SettingsStore::dataChanged, this, &MenuModel::settingsChanged);
    connect(&model, &AppModel::weatherChanged, this, &MenuModel::weatherChanged);
    connect(&model, &AppModel::weatherLoadingChanged, this, &MenuModel::weatherLoadingChanged);
    connect(&model.focus(), &FocusTimer::remainingChanged, this, &MenuModel::focusRemainingChanged);
    connect(&model.focus(), &FocusTimer::isRunningChanged, this, &MenuModel::focusRunningChanged);
}

// Accepts null to take the banner away.
void AppMenuModel::setPromotions(PromotionStore* store)
{
    // The old store's link is cut first, or its later changes would still be announced here.
    disconnect(m_bannerLink);
    m_promotions = store;
    if (store)
        m_bannerLink = connect(store, &PromotionStore::bannerChanged, this, &MenuModel::bannerChanged);
    // Emitted even for a null store, so that listeners drop a banner they already show.
    Q_EMIT bannerChanged();
}

// Swaps the checker in the same order as setPromotions(): unlink, replace, link, announce.
void AppMenuModel::setUpdates(UpdateChecker* checker)
{
    disconnect(m_updateLink);
    m_updates = checker;
    if (checker)
        m_updateLink = connect(checker, &UpdateChecker::availableChanged, this, &MenuModel::updateChanged);
    Q_EMIT updateChanged();
}

SettingsStore& AppMenuModel::settings()
{
    return m_model.settings();
}

const std::optional<WeatherSnapshot>& AppMenuModel::weather() const
{
    return m_model.weather();
}

bool AppMenuModel::weatherLoading() const
{
    return m_model.weatherLoading();
}

EffectID AppMenuModel::activeEffect() const
{
    return m_model.activeEffect();
}

QString AppMenuModel::weatherLine() const
{
    return m_model.weatherLine();
}

QString AppMenuModel::locationLine() const
{
    return m_model.locationLine();
}

bool AppMenuModel::isNightPreviewActive() const
{
    return m_model.isNightPreviewActive();
}

void AppMenuModel::applyNow()
{
    m_model.applyAll(true);
}

void AppMenuModel::refreshWeather()
{
    m_model.refreshWeather();
}

void AppMenuModel::openScenes()
{
    m_model.openSettings(SettingsSection::scenes);
}

void AppMenuModel::openSettings()
{
    m_model.openSettings(std::nullopt);
}

void AppMenuModel::toggleNightPreview()
{
    m_model.toggleNightPreview();
}

void AppMenuModel::reportBug()
{
    m_model.reportBug();
}

void AppMenuModel::quit()
{
    m_model.quit();
}

// Goes to the sound directly; MenuController writes the volume setting separately.
void AppMenuModel::setVolume(double volume)
{
    m_model.sound().setVolume(volume);
}

bool AppMenuModel::focusRunning() const
{
    return m_model.focus().isRunning();
}

QString AppMenuModel::focusDisplay() const
{
    return m_model.focus().display();
}

void AppMenuModel::startFocus(qint64 minutes)
{
    m_model.focus().start(minutes);
}

void AppMenuModel::stopFocus()
{
    m_model.focus().stop();
}

void AppMenuModel::expirePromotion()
{
    if (m_promotions)
        m_promotions->expireIfNeeded();
}

// Empty both without a store and without a current banner, so callers need no separate test for
// the store.
std::optional<QString> AppMenuModel::bannerText() const
{
    if (!m_promotions || !m_promotions->banner())
        return std::nullopt;
    return m_promotions->banner()->alt;
}

// Returns null when there is no banner, so the caller has to check before placing the button.
QAbstractButton* AppMenuModel::makeBannerButton(const QSizeF& fitting, QWidget* parent)
{
    if (!m_promotions || !m_promotions->banner())
        return nullptr;
    return m_promotions->button(*m_promotions->banner(), fitting, parent);
}

void AppMenuModel::openPromotion()
{
    if (!m_promotions)
        return;
    // Runs before the banner is read, so the test below sees the state after any expiry.
    m_promotions->expireIfNeeded();
    if (const auto& banner = m_promotions->banner())
        QDesktopServices::openUrl(banner->link);
}

// Gives the version only; no checker and no available update both come back as an empty value.
std::optional<QString> AppMenuModel::availableUpdate() const
{
    if (!m_updates || !m_updates->available())
        return std::nullopt;
    return m_updates->available()->version;
}

void AppMenuModel::openDownload()
{
    if (m_updates)
        m_updates->openDownload();
}
