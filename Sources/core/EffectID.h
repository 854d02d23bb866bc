#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// The weather effects the overlay animates. The identifier equals the case name.
class EffectID
{
public:
    enum Case { snow, rain, storm, mist, leaves, petals, fireflies, clouds, clear };

    constexpr EffectID(Case c = snow) : m_value(c) {}

    constexpr Case value() const { return m_value; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    // The symbol image name shown beside the title ("snowflake", "cloud.rain", ...);
    // the interface maps it to an icon.
    QString symbolName() const;
    // True for the effects a real forecast can select.
    bool isWeatherDriven() const;
    QString shortDescription() const;

    static const QList<EffectID>& allCases();
    static std::optional<EffectID> fromRawValue(const QString& text);

    QJsonValue toJson() const { return rawValue(); }
    static std::optional<EffectID> fromJson(const QJsonValue& value);

    friend constexpr bool operator==(EffectID a, EffectID b) { return a.m_value == b.m_value; }
    friend constexpr bool operator<(EffectID a, EffectID b) { return a.m_value < b.m_value; }

private:
    Case m_value;
};

inline size_t qHash(EffectID e, size_t seed = 0) { return ::qHash(int(e.value()), seed); }

template <>
struct std::hash<EffectID>
{
    size_t operator()(EffectID e) const noexcept { return std::hash<int>()(int(e.value())); }
};
