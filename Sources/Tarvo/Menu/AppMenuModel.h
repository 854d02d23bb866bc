#pragma once

#include "Tarvo/Menu/MenuModel.h"

#include <QPointer>


class AppModel;
class PromotionStore;
class UpdateChecker;

// The status menu's view of the running application: the application model
// with its focus timer and sound, plus the promotion store and the update
// checker when they are given (without them the menu shows no banner and no
// download item).
class AppMenuModel : public MenuModel
{
    Q_OBJECT

public:
    explicit AppMenuModel(AppModel& model, QObject* parent = nullptr);

    void setPromotions(PromotionStore* store);
    void setUpdates(UpdateChecker* checker);

    SettingsStore& settings() override;
    const std::optional<WeatherSnapshot>& weather() const override;
    bool weatherLoading() const override;
    EffectID activeEffect() const override;
    QString weatherLine() const override;
    QString locationLine() const override;
    bool isNightPreviewActive() const override;

    void applyNow() override;
    void refreshWeather() override;
    void openScenes() override;
    void openSettings() override;
    void toggleNightPreview() override;
    void reportBug() override;
    void quit() override;
    void setVolume(double volume) override;

    bool focusRunning() const override;
    QString focusDisplay() const override;
    void startFocus(qint64 minutes) override;
    void stopFocus() override;

    void expirePromotion() override;
    std::optional<QString> bannerText() const override;
    QAbstractButton* makeBannerButton(const QSizeF& fitting, QWidget* parent) override;
    void openPromotion() override;

    std::optional<QString> availableUpdate() const override;
    void openDownload() override;

private:
    AppModel& m_model;
    QPointer<PromotionStore> m_promotions;
    QPointer<UpdateChecker> m_updates;
    QMetaObject::Connection m_bannerLink;
    QMetaObject::Connection m_updateLink;
};
