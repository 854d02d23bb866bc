/*
 * Wraps an enum in a small value type that can be compared, ordered, hashed and turned into text
 * and back.
 */
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>

// The groups of scenes, offered as filters.
class SceneCategory
{
public:
    // The numbers index the table of texts and give operator< its order, so a value inserted here
    // needs its row at the same position there.
    enum Case { snow, rain, storm, calm, mystic, autumn, spring };

    // Not explicit, so that a bare Case can stand wherever a SceneCategory is expected.
    constexpr SceneCategory(Case c = snow) : m_value(c) {}

    constexpr Case value() const { return m_value; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // The identifier with its first letter in upper case.
    QString title() const;

    static const QList<SceneCategory>& allCases();
    static std::optional<SceneCategory> fromRawValue(const QString& text);

    friend constexpr bool operator==(SceneCategory a, SceneCategory b) { return a.m_value == b.m_value; }
    friend constexpr bool operator<(SceneCategory a, SceneCategory b) { return a.m_value < b.m_value; }

private:
    Case m_value;
};

inline size_t qHash(SceneCategory c, size_t seed = 0) { return ::qHash(int(c.value()), seed); }

template <>
struct std::hash<SceneCategory>
{
    size_t operator()(SceneCategory c) const noexcept { return std::hash<int>()(int(c.value())); }
};
