#pragma once

#include "core/SceneCategory.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// The illustrated scenes. The identifier is what the settings store and what
// names the scene's picture files.
class SceneID
{
public:
    enum Case {
        winterCabin,
        auroraLake,
        winterVillage,
        lanternForest,
        snowyStoneBridge,
        toyWorkshop,
        riversideCabin,
        winterCitySquare,
        snowyMountainDawn,
        christmasHearth,
        rainyCobblestones,
        raindropWindow,
        rainyLibrary,
        stormyAttic,
        stormCabin,
        cabinFireplace,
        koiGarden,
        alpineLake,
        wildflowerMeadow,
        valleyStonePath,
        quietBay,
        sunlitForest,
        mistyStoneBridge,
        mistyLake,
        morningPineMist,
        autumnVillage,
        fallingMapleLeaves,
        mapleLake,
        autumnBandstand,
        cherryBlossoms,
        tulipPaths,
        wisteriaLane,
        flowerpotPorch,
        pondWindmill,
        wildflowerBrook,
    };

    constexpr SceneID(Case c = winterCabin) : m_value(c) {}

    constexpr Case value() const { return m_value; }
    // The kebab-case identifier, e.g. "winter-cabin".
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // File name, without extension, of the scene's picture and thumbnail.
    QString imageName() const { return rawValue(); }
    QString title() const;
    SceneCategory category() const;
    // The ambient beds the picture calls for besides the wind: water
    // lapping, a fire crackling, rain falling whatever the weather effect.
    bool hasLakeSound() const;
    bool hasFireSound() const;
    bool hasRainSound() const;

    static const QList<SceneID>& allCases();
    // Exact, case-sensitive match of an identifier.
    static std::optional<SceneID> fromRawValue(const QString& text);
    // A stored identifier, possibly missing or from an older version, as a
    // scene; never fails (unknown text gives the default scene).
    static SceneID restored(const std::optional<QString>& text);
    static constexpr SceneID defaultScene() { return SceneID(winterCabin); }

    QJsonValue toJson() const { return rawValue(); }
    // No value unless the JSON value is a string holding an identifier.
    static std::optional<SceneID> fromJson(const QJsonValue& value);

    friend constexpr bool operator==(SceneID a, SceneID b) { return a.m_value == b.m_value; }
    friend constexpr bool operator<(SceneID a, SceneID b) { return a.m_value < b.m_value; }

private:
    Case m_value;
};

inline size_t qHash(SceneID s, size_t seed = 0) { return ::qHash(int(s.value()), seed); }

template <>
struct std::hash<SceneID>
{
    size_t operator()(SceneID s) const noexcept { return std::hash<int>()(int(s.value())); }
};
