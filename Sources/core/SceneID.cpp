/*
 * Keeps the fixed facts about each scene in one table and answers from it: texts, category and the
 * sounds its picture calls for. Lookups by scene use the enum value as row index, while lookups by
 * text search the identifiers in table order. Stored text can come in through restored, which also
 * knows older identifiers and always ends with a scene, or through fromJson, which gives no value
 * when the text is not a current identifier.
 */
#include "core/SceneID.h"

#include "core/StaticText.h"

namespace {

// The ambient beds a scene's picture calls for besides the wind.
enum Beds : unsigned {
    // Each bed is a bit of its own, so a scene can have several: fire | rain is 6. A new bed needs
    // the next free power of two.
    none = 0,
    lake = 1, // water lapping: a lake or pond in the picture
    fire = 2, // a fire crackling in the picture
    rain = 4, // rain falling in the picture, whatever the weather effect
};

// One scene's entry. The texts are pointers to literals, which last as long as the program, so
// nothing has to be freed. `beds` is a plain unsigned because two flags joined with | no longer
// have the type Beds.
struct SceneRow
{
    SceneID::Case scene;
    const char16_t* identifier;
    const char16_t* title;
    SceneCategory::Case category;
    unsigned beds;
};

// Titles are fixed texts, not derived from the identifiers.
constexpr SceneRow rows[] = {
    {SceneID::winterCabin, u"winter-cabin", u"Winter Cabin", SceneCategory::snow, fire},
    {SceneID::auroraLake, u"aurora-lake", u"Aurora Lake", SceneCategory::snow, lake},
    {SceneID::winterVillage, u"winter-village", u"Winter Village", SceneCategory::snow, none},
    {SceneID::lanternForest, u"lantern-forest", u"Lantern Forest", SceneCategory::snow, none},
    {SceneID::snowyStoneBridge, u"snowy-stone-bridge", u"Snowy Stone Bridge", SceneCategory::snow, none},
    {SceneID::toyWorkshop, u"toy-workshop", u"Toy Workshop", SceneCategory::snow, none},
    {SceneID::riversideCabin, u"riverside-cabin", u"Riverside Cabin", SceneCategory::snow, fire},
    {SceneID::winterCitySquare, u"winter-city-square", u"Winter City Square", SceneCategory::snow, none},
    {SceneID::snowyMountainDawn, u"snowy-mountain-dawn", u"Snowy Mountain Dawn", SceneCategory::snow, none},
    {SceneID::christmasHearth, u"christmas-hearth", u"Christmas Hearth", SceneCategory::snow, fire},
    {SceneID::rainyCobblestones, u"rainy-cobblestones", u"Rainy Cobblestones", SceneCategory::rain, rain},
    {SceneID::raindropWindow, u"raindrop-window", u"Raindrop Window", SceneCategory::rain, rain},
    {SceneID::rainyLibrary, u"rainy-library", u"Rainy Library", SceneCategory::rain, rain},
    {SceneID::stormyAttic, u"stormy-attic", u"Stormy Attic", SceneCategory::storm, rain},
    {SceneID::stormCabin, u"storm-cabin", u"Storm Cabin", SceneCategory::storm, rain},
    {SceneID::cabinFireplace, u"cabin-fireplace", u"Cabin Fireplace", SceneCategory::storm, fire | rain},
    {SceneID::koiGarden, u"koi-garden", u"Koi Garden", SceneCategory::calm, lake},
    {SceneID::alpineLake, u"alpine-lake", u"Alpine Lake", SceneCategory::calm, lake},
    {SceneID::wildflowerMeadow, u"wildflower-meadow", u"Wildflower Meadow", SceneCategory::calm, none},
    {SceneID::valleyStonePath, u"valley-stone-path", u"Valley Stone Path", SceneCategory::calm, none},
    {SceneID::quietBay, u"quiet-bay", u"Quiet Bay", SceneCategory::calm, lake},
    {SceneID::sunlitForest, u"sunlit-forest", u"Sunlit Forest", SceneCategory::calm, none},
    {SceneID::mistyStoneBridge, u"misty-stone-bridge", u"Misty Stone Bridge", SceneCategory::mystic, none},
    {SceneID::mistyLake, u"misty-lake", u"Misty Lake", SceneCategory::mystic, lake},
    {SceneID::morningPineMist, u"morning-pine-mist", u"Morning Pine Mist", SceneCategory::mystic, none},
    {SceneID::autumnVillage, u"autumn-village", u"Autumn Village", SceneCategory::autumn, none},
    {SceneID::fallingMapleLeaves, u"falling-maple-leaves", u"Falling Maple Leaves", SceneCategory::autumn, none},
    {SceneID::mapleLake, u"maple-lake", u"Maple Lake", SceneCategory::autumn, lake},
    {SceneID::autumnBandstand, u"autumn-bandstand", u"Autumn Bandstand", SceneCategory::autumn, none},
    {SceneID::cherryBlossoms, u"cherry-blossoms", u"Cherry Blossoms", SceneCategory::spring, none},
    {SceneID::tulipPaths, u"tulip-paths", u"Tulip Paths", SceneCategory::spring, none},
    {SceneID::wisteriaLane, u"wisteria-lane", u"Wisteria Lane", SceneCategory::spring, none},
    {SceneID::flowerpotPorch, u"flowerpot-porch", u"Flowerpot Porch", SceneCategory::spring, none},
    {SceneID::pondWindmill, u"pond-windmill", u"Pond Windmill", SceneCategory::spring, lake},
    {SceneID::wildflowerBrook, u"wildflower-brook", u"Wildflower Brook", SceneCategory::spring, none},
};

const SceneRow& row(SceneID::Case c)
{
    // There is no range check: the lookup is right only while the row at index n describes the
    // scene whose enum value is n. A scene inserted in just one of the two places would shift the
    // answers of those after it.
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

bool SceneID::hasLakeSound() const
{
    // The bit test becomes true for any non-zero result. cabinFireplace has 6, so 6 & 1 gives
    // false here, while the fire test (6 & 2) and the rain test (6 & 4) give true.
    return row(m_value).beds & lake;
}

bool SceneID::hasFireSound() const
{
    return row(m_value).beds & fire;
}

bool SceneID::hasRainSound() const
{
    return row(m_value).beds & rain;
}

const QList<SceneID>& SceneID::allCases()
{
    // Filled once, on the first call, and then handed out by reference, so callers share one list
    // in table order.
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
        // Compares the identifier, not the title, and exactly: "winter-cabin" is found, "Winter
        // Cabin" is not.
        if (text == QStringView(r.identifier))
            return SceneID(r.scene);
    }
    return std::nullopt;
}

SceneID SceneID::restored(const std::optional<QString>& text)
{
    // No stored text is an ordinary case and gives the default scene.
    if (!text)
        return defaultScene();
    // Identifiers of the first releases, before scenes had full names.
    if (*text == u"cabin")
        return winterCabin;
    // The old short names are known only in this method; fromRawValue gives no value for "aurora".
    // The scene returned here has "aurora-lake" as its rawValue, so saving that brings stored text
    // up to date.
    if (*text == u"aurora")
        return auroraLake;
    if (*text == u"village")
        return winterVillage;
    if (*text == u"lantern")
        return lanternForest;
    // Text that is neither an old name nor a current identifier falls back to the default scene,
    // so the caller cannot tell it from a missing value.
    return fromRawValue(*text).value_or(defaultScene());
}

std::optional<SceneID> SceneID::fromJson(const QJsonValue& value)
{
    // Unlike restored, this has no fallback: a number, a null or an unknown identifier gives no
    // value, and the caller decides what follows.
    if (!value.isString())
        return std::nullopt;
    return fromRawValue(value.toString());
}
