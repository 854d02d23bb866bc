#include "core/SceneID.h"

#include "core/StaticText.h"

namespace {

struct SceneRow
{
    SceneID::Case scene;
    const char16_t* identifier;
    const char16_t* title;
    SceneCategory::Case category;
};

// Titles are fixed texts, not derived from the identifiers.
constexpr SceneRow rows[] = {
    {SceneID::winterCabin, u"winter-cabin", u"Winter Cabin", SceneCategory::snow},
    {SceneID::auroraLake, u"aurora-lake", u"Aurora Lake", SceneCategory::snow},
    {SceneID::winterVillage, u"winter-village", u"Winter Village", SceneCategory::snow},
    {SceneID::lanternForest, u"lantern-forest", u"Lantern Forest", SceneCategory::snow},
    {SceneID::snowyStoneBridge, u"snowy-stone-bridge", u"Snowy Stone Bridge", SceneCategory::snow},
    {SceneID::toyWorkshop, u"toy-workshop", u"Toy Workshop", SceneCategory::snow},
    {SceneID::riversideCabin, u"riverside-cabin", u"Riverside Cabin", SceneCategory::snow},
    {SceneID::winterCitySquare, u"winter-city-square", u"Winter City Square", SceneCategory::snow},
    {SceneID::snowyMountainDawn, u"snowy-mountain-dawn", u"Snowy Mountain Dawn", SceneCategory::snow},
    {SceneID::christmasHearth, u"christmas-hearth", u"Christmas Hearth", SceneCategory::snow},
    {SceneID::rainyCobblestones, u"rainy-cobblestones", u"Rainy Cobblestones", SceneCategory::rain},
    {SceneID::raindropWindow, u"raindrop-window", u"Raindrop Window", SceneCategory::rain},
    {SceneID::rainyLibrary, u"rainy-library", u"Rainy Library", SceneCategory::rain},
    {SceneID::stormyAttic, u"stormy-attic", u"Stormy Attic", SceneCategory::storm},
    {SceneID::stormCabin, u"storm-cabin", u"Storm Cabin", SceneCategory::storm},
    {SceneID::cabinFireplace, u"cabin-fireplace", u"Cabin Fireplace", SceneCategory::storm},
    {SceneID::koiGarden, u"koi-garden", u"Koi Garden", SceneCategory::calm},
    {SceneID::alpineLake, u"alpine-lake", u"Alpine Lake", SceneCategory::calm},
    {SceneID::wildflowerMeadow, u"wildflower-meadow", u"Wildflower Meadow", SceneCategory::calm},
    {SceneID::valleyStonePath, u"valley-stone-path", u"Valley Stone Path", SceneCategory::calm},
    {SceneID::quietBay, u"quiet-bay", u"Quiet Bay", SceneCategory::calm},
    {SceneID::sunlitForest, u"sunlit-forest", u"Sunlit Forest", SceneCategory::calm},
    {SceneID::mistyStoneBridge, u"misty-stone-bridge", u"Misty Stone Bridge", SceneCategory::mystic},
    {SceneID::mistyLake, u"misty-lake", u"Misty Lake", SceneCategory::mystic},
    {SceneID::morningPineMist, u"morning-pine-mist", u"Morning Pine Mist", SceneCategory::mystic},
    {SceneID::autumnVillage, u"autumn-village", u"Autumn Village", SceneCategory::autumn},
    {SceneID::fallingMapleLeaves, u"falling-maple-leaves", u"Falling Maple Leaves", SceneCategory::autumn},
    {SceneID::mapleLake, u"maple-lake", u"Maple Lake", SceneCategory::autumn},
    {SceneID::autumnBandstand, u"autumn-bandstand", u"Autumn Bandstand", SceneCategory::autumn},
    {SceneID::cherryBlossoms, u"cherry-blossoms", u"Cherry Blossoms", SceneCategory::spring},
    {SceneID::tulipPaths, u"tulip-paths", u"Tulip Paths", SceneCategory::spring},
    {SceneID::wisteriaLane, u"wisteria-lane", u"Wisteria Lane", SceneCategory::spring},
    {SceneID::flowerpotPorch, u"flowerpot-porch", u"Flowerpot Porch", SceneCategory::spring},
    {SceneID::pondWindmill, u"pond-windmill", u"Pond Windmill", SceneCategory::spring},
    {SceneID::wildflowerBrook, u"wildflower-brook", u"Wildflower Brook", SceneCategory::spring},
};

const SceneRow& row(SceneID::Case c)
{
    return rows[int(c)];
}

} // namespace

QString SceneID::rawValue() const
{
    return staticText(row(m_value).identifier);
}

QString SceneID::title() const
{
    return staticText(row(m_value).title);
}

SceneCategory SceneID::category() const
{
    return row(m_value).category;
}

const QList<SceneID>& SceneID::allCases()
{
    static const QList<SceneID> cases = [] {
        QList<SceneID> list;
        for (const SceneRow& r : rows)
            list.append(r.scene);
        return list;
    }();
    return cases;
}

std::optional<SceneID> SceneID::fromRawValue(const QString& text)
{
    for (const SceneRow& r : rows) {
        if (text == QStringView(r.identifier))
            return SceneID(r.scene);
    }
    return std::nullopt;
}

SceneID SceneID::restored(const std::optional<QString>& text)
{
    if (!text)
        return defaultScene();
    // Identifiers of the first releases, before scenes had full names.
    if (*text == u"cabin")
        return winterCabin;
    if (*text == u"aurora")
        return auroraLake;
    if (*text == u"village")
        return winterVillage;
    if (*text == u"lantern")
        return lanternForest;
    return fromRawValue(*text).value_or(defaultScene());
}

std::optional<SceneID> SceneID::fromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue(value.toString());
}
