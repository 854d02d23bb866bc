/*
 * Wraps one enum as a small value that can be compared, ordered, hashed and stored. In memory
 * everything works on the case number, while JSON and id() use the text, so renumbering the cases
 * leaves stored records readable.
 */
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// What lies behind the weather effects: the illustrated scene, or the user's
// own desktop picture (the scene windows are then hidden).
class BackgroundMode
{
public:
    enum Case { scene, desktop };

    // Not explicit, so a bare case such as BackgroundMode::desktop converts by itself; allCases()
    // relies on this when it appends row values.
    constexpr BackgroundMode(Case c = scene) : m_value(c) {}

    constexpr Case value() const { return m_value; }
    QString rawValue() const;
    QString id() const { return rawValue(); }

    static const QList<BackgroundMode>& allCases();
    static std::optional<BackgroundMode> fromRawValue(const QString& text);

    QJsonValue toJson() const { return rawValue(); }
    static std::optional<BackgroundMode> fromJson(const QJsonValue& value);

    friend constexpr bool operator==(BackgroundMode a, BackgroundMode b) { return a.m_value == b.m_value; }
    friend constexpr bool operator<(BackgroundMode a, BackgroundMode b) { return a.m_value < b.m_value; }

private:
    Case m_value;
};

inline size_t qHash(BackgroundMode m, size_t seed = 0) { return ::qHash(int(m.value()), seed); }

template <>
struct std::hash<BackgroundMode>
{
    size_t operator()(BackgroundMode m) const noexcept { return std::hash<int>()(int(m.value())); }
};
