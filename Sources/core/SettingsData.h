#pragma once

#include "core/BackgroundMode.h"
#include "core/City.h"
#include "core/EffectID.h"
#include "core/LateNightMode.h"
#include "core/SceneID.h"
#include "core/WeatherSnapshot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <optional>

// Everything the user chooses, plus what the application remembers between
// runs. Every field has a default; decoding fills missing or null keys with it.
struct SettingsData
{
    // focusMinutes is kept within this range on reading, so that minutes * 60
    // (and any later arithmetic on it) can never overflow.
    static constexpr qint64 minFocusMinutes = 1;
    static constexpr qint64 maxFocusMinutes = 24 * 60;

    SceneID scene = SceneID::winterCabin;
    BackgroundMode backgroundMode = BackgroundMode::scene;
    bool autoDayNight = true;
    LateNightMode lateNightMode = LateNightMode::off;
    double vignetteSize = 0.52;
    double vignetteOpacity = 0.55;
    double vignetteWarmth = 0.7;
    bool desktopEnabled = true;
    std::optional<EffectID> effectOverride;
    double intensity = 0.6;
    bool soundEnabled = true;
    double volume = 0.55;
    bool snowOnWindows = true;
    bool desktopOnlyEffects = false;
    bool windowAvalanche = false;
    bool showYeti = true;
    bool showSanta = true;
    bool shootingStars = true;
    bool showPlough = true;
    bool showSled = true;
    bool showTrees = true;
    bool showSnowballs = true;
    bool useLocation = false;
    City city = defaultCity();
    bool unitsCelsius = true;
    bool reduceMotion = false;
    bool launchAtLogin = false;
    bool hasOnboarded = false;
    std::optional<WeatherSnapshot> lastWeather;
    QMap<QString, QString> wallpaperBackup; // screen key -> path of the saved picture
    bool showTemperatureInMenuBar = false;
    qint64 focusMinutes = 25;

    static City defaultCity();

    // focusMinutes clamped into [minFocusMinutes, maxFocusMinutes], times 60.
    qint64 focusSeconds() const;

    // The compact JSON object, keys in the stored order (scene, backgroundMode,
    // autoDayNight, desktopEnabled, effectOverride, intensity, ...); no
    // effectOverride or lastWeather key when absent. No value when a double
    // anywhere in the record is not finite.
    std::optional<QByteArray> encoded() const;
    QJsonObject toJson() const;

    // Decoding is tolerant where old records need it (missing keys, old or
    // unknown scene identifiers, unknown pinned effects) and strict elsewhere:
    // a wrong JSON type or an unknown background or late-night mode rejects the
    // whole record. errorMessage, when given, says why.
    static std::optional<SettingsData> fromJson(const QJsonObject& object, QString* errorMessage = nullptr);
    static std::optional<SettingsData> decode(const QByteArray& json, QString* errorMessage = nullptr);

    friend bool operator==(const SettingsData& a, const SettingsData& b);
};
