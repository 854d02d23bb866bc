#pragma once

#include "core/EffectID.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// The kind of weather of a forecast hour, read from the forecast's symbol code.
// The identifier equals the case name.
class WeatherKind
{
public:
    enum Case { clear, partlyCloudy, cloudy, fog, rain, storm, snow, sleet };

    constexpr WeatherKind(Case c = cloudy) : m_value(c) {}

    constexpr Case value() const { return m_value; }
    QString rawValue() const;
    // The text shown to the user ("Partly cloudy", "Thunder", ...).
    QString label() const;
    // The effect this kind selects when the user has not pinned one.
    EffectID effect() const;

    // Never fails: an empty or unknown code is cloudy.
    static WeatherKind from(const QString& symbolCode);
    // The code's _night/_polartwilight/_day suffix decides; without one, the
    // local hour does (night before 07:00 and from 20:00).
    static bool isNight(const QString& symbolCode, int hour);

    static const QList<WeatherKind>& allCases();
    static std::optional<WeatherKind> fromRawValue(const QString& text);

    QJsonValue toJson() const { return rawValue(); }
    static std::optional<WeatherKind> fromJson(const QJsonValue& value);

    friend constexpr bool operator==(WeatherKind a, WeatherKind b) { return a.m_value == b.m_value; }
    friend constexpr bool operator<(WeatherKind a, WeatherKind b) { return a.m_value < b.m_value; }

private:
    Case m_value;
};

inline size_t qHash(WeatherKind k, size_t seed = 0) { return ::qHash(int(k.value()), seed); }

template <>
struct std::hash<WeatherKind>
{
    size_t operator()(WeatherKind k) const noexcept { return std::hash<int>()(int(k.value())); }
};
