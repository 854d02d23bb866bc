/*
 * A small value type around an enum of two cases, day by default, which carries its text and JSON
 * forms and can serve as a key in ordered and hashed containers.
 */
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// Whether a scene is shown in its day or its night form.
class SceneVariant
{
public:
    // The numbers count: operator< compares them and the identifier table is indexed by them, so a
    // new case needs a row at the same position.
    enum Case { day, night };

    constexpr SceneVariant(Case c = day) : m_value(c) {}

    constexpr Case value() const { return m_value; }
    QString rawValue() const;

    static const QList<SceneVariant>& allCases();
    static std::optional<SceneVariant> fromRawValue(const QString& text);

    QJsonValue toJson() const { return rawValue(); }
    static std::optional<SceneVariant> fromJson(const QJsonValue& value);

    friend constexpr bool operator==(SceneVariant a, SceneVariant b) { return a.m_value == b.m_value; }
    friend constexpr bool operator<(SceneVariant a, SceneVariant b) { return a.m_value < b.m_value; }

private:
    Case m_value;
};

inline size_t qHash(SceneVariant v, size_t seed = 0) { return ::qHash(int(v.value()), seed); }

template <>
struct std::hash<SceneVariant>
{
    size_t operator()(SceneVariant v) const noexcept { return std::hash<int>()(int(v.value())); }
};
