#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// When the night vignette darkens the screen edges.
class LateNightMode
{
public:
    enum Case { off, scheduled, always };

    constexpr LateNightMode(Case c = off) : m_value(c) {}

    constexpr Case value() const { return m_value; }
    QString rawValue() const;
    // "Off", "23:00–05:00" (en dash), "Always".
    QString title() const;
    // Strength of the vignette, 0 to 1, for a minute of the local day
    // (hour * 60 + minute + second / 60). Scheduled: 0 at 23:00, rising to 1 at
    // 23:30, 1 until 05:00, falling to 0 at 05:30.
    double amount(double minute) const;

    static const QList<LateNightMode>& allCases();
    static std::optional<LateNightMode> fromRawValue(const QString& text);

    QJsonValue toJson() const { return rawValue(); }
    static std::optional<LateNightMode> fromJson(const QJsonValue& value);

    friend constexpr bool operator==(LateNightMode a, LateNightMode b) { return a.m_value == b.m_value; }
    friend constexpr bool operator<(LateNightMode a, LateNightMode b) { return a.m_value < b.m_value; }

private:
    Case m_value;
};

inline size_t qHash(LateNightMode m, size_t seed = 0) { return ::qHash(int(m.value()), seed); }

template <>
struct std::hash<LateNightMode>
{
    size_t operator()(LateNightMode m) const noexcept { return std::hash<int>()(int(m.value())); }
};
