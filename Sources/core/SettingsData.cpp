/*
 * Turns the settings record into compact JSON and back. encoded checks the numbers and nested
 * values first and then writes the keys in a fixed order. fromJson starts from a record of
 * defaults and lets a Reader overwrite the fields whose keys are present. Reading goes on after a
 * bad value, and the first failure is looked at once at the end, so the caller gets a whole record
 * or none. decode puts the parsing of bytes in front of that, while toJson parses what encoded
 * wrote.
 */
#include "core/SettingsData.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads the record field by field, remembering the first failure.
class Reader
{
public:
    explicit Reader(const QJsonObject& object) : m_object(object) {}

    // The message doubles as the flag: empty means that nothing has failed so far.
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    std::optional<QJsonValue> member(const QString& key) const { return JsonRead::member(m_object, key); }

    // Later failures are dropped. With a bad autoDayNight and a bad volume the message names
    // autoDayNight, because fromJson reads it first.
    void fail(const QString& key, const char* why)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("\"%1\" %2").arg(key, QString::fromLatin1(why));
    }

    // A missing key leaves the field at the default it came with. A value of the wrong type leaves
    // it too, but marks the record as failed.
    void boolean(const QString& key, bool& field)
    {
        if (const auto value = member(key)) {
            if (const auto b = JsonRead::boolean(*value))
                field = *b;
            else
                fail(key, "is not true or false");
        }
    }

    void number(const QString& key, double& field)
    {
        if (const auto value = member(key)) {
            if (const auto d = JsonRead::number(*value))
                field = *d;
            else
                fail(key, "is not a number");
        }
    }

    // Fits a type whose static fromJson returns an optional of itself. Unknown text fails the
    // record here, which is why the scene and the pinned effect, where it must not, are read by
    // other means.
    template <typename Enum>
    void identifier(const QString& key, Enum& field)
    {
        if (const auto value = member(key)) {
            if (const auto e = Enum::fromJson(*value))
                field = *e;
            else
                fail(key, "is not a known identifier");
        }
    }

private:
    // Held by reference, so the object must outlive the reader.
    const QJsonObject& m_object;
    QString m_error;
};

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

// Latitude and longitude in degrees, with west negative. This is the city of a record whose JSON
// has no city key.
City SettingsData::defaultCity()
{
    return City{QStringLiteral("Madrid"), QStringLiteral("Spain"), 40.4168, -3.7038};
}

// Clamped again because reading is not the one way to set the field: code can assign focusMinutes
// directly. 25 gives 1500 seconds, 0 gives 60 and 5000 gives 86400.
qint64 SettingsData::focusSeconds() const
{
    return std::clamp(focusMinutes, minFocusMinutes, maxFocusMinutes) * 60;
}

// Going through encoded leaves one place that decides which keys exist. A record that cannot be
// encoded comes out as an empty object, which fromJson would read as all defaults; a caller that
// must notice the failure should use encoded.
QJsonObject SettingsData::toJson() const
{
    QJsonObject object;
    const auto bytes = encoded();
    if (bytes) {
        if (const auto parsed = JsonRead::object(*bytes))
            object = *parsed;
    }
    return object;
}

std::optional<QByteArray> SettingsData::encoded() const
{
    // JSON has no form for NaN or infinity. The list names the doubles held directly in this
    // record, so a new one has to be added here; the city and the forecast answer for their own
    // through encoded.
    for (double value : {vignetteSize, vignetteOpacity, vignetteWarmth, intensity, volume}) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    const auto cityText = city.encoded();
    if (!cityText)
        return std::nullopt;
    std::optional<QByteArray> weatherText;
    // No forecast is a normal state and just omits the key, but a forecast that cannot be encoded
    // fails the whole record.
    if (lastWeather) {
        weatherText = lastWeather->encoded();
        if (!weatherText)
            return std::nullopt;
    }
    QJsonObject backups;
    for (auto it = wallpaperBackup.constBegin(); it != wallpaperBackup.constEnd(); ++it)
        backups.insert(it.key(), it.value());

    // The stored order, which is not the declaration order.
    JsonWriter writer;
    writer.add(key("scene"), scene.toJson())
        .add(key("backgroundMode"), backgroundMode.toJson())
        .add(key("autoDayNight"), autoDayNight)
        .add(key("desktopEnabled"), desktopEnabled);
    if (effectOverride)
        writer.add(key("effectOverride"), effectOverride->toJson());
    // The city, like the forecast further down, goes in through addRaw as the text its own encoder
    // wrote. Passing it through a QJsonObject would sort its keys.
    writer.add(key("intensity"), intensity)
        .add(key("soundEnabled"), soundEnabled)
        .add(key("volume"), volume)
        .add(key("snowOnWindows"), snowOnWindows)
        .add(key("desktopOnlyEffects"), desktopOnlyEffects)
        .add(key("useLocation"), useLocation)
        .addRaw(key("city"), *cityText)
        .add(key("vignetteSize"), vignetteSize)
        .add(key("vignetteOpacity"), vignetteOpacity)
        .add(key("vignetteWarmth"), vignetteWarmth)
        .add(key("showYeti"), showYeti)
        .add(key("showSanta"), showSanta)
        .add(key("shootingStars"), shootingStars)
        .add(key("showPlough"), showPlough)
        .add(key("showSled"), showSled)
        .add(key("showTrees"), showTrees)
        .add(key("showSnowballs"), showSnowballs)
        .add(key("lateNightMode"), lateNightMode.toJson())
        .add(key("windowAvalanche"), windowAvalanche)
        .add(key("unitsCelsius"), unitsCelsius)
        .add(key("reduceMotion"), reduceMotion)
        .add(key("launchAtLogin"), launchAtLogin)
        .add(key("hasOnboarded"), hasOnboarded);
    if (weatherText)
        writer.addRaw(key("lastWeather"), *weatherText);
    writer.add(key("wallpaperBackup"), backups)
        .add(key("showTemperatureInMenuBar"), showTemperatureInMenuBar)
        .add(key("focusMinutes"), focusMinutes);
    return writer.bytes();
}

std::optional<SettingsData> SettingsData::fromJson(const QJsonObject& object, QString* errorMessage)
{
    SettingsData data;
    Reader read(object);

    // The scene never fails the record: old and unknown identifiers map to a
    // scene, and a value that is not text counts as none.
    std::optional<QString> sceneText;
    if (const auto value = read.member(key("scene")))
        sceneText = JsonRead::string(*value);
    data.scene = SceneID::restored(sceneText);

    read.identifier(key("backgroundMode"), data.backgroundMode);
    read.boolean(key("autoDayNight"), data.autoDayNight);
    read.identifier(key("lateNightMode"), data.lateNightMode);
    read.number(key("vignetteSize"), data.vignetteSize);
    read.number(key("vignetteOpacity"), data.vignetteOpacity);
    read.number(key("vignetteWarmth"), data.vignetteWarmth);
    read.boolean(key("desktopEnabled"), data.desktopEnabled);

    // An effect this version does not know leaves the effect to the forecast.
    if (const auto value = read.member(key("effectOverride"))) {
        // Only the JSON type can fail the record here. An unknown name gives an empty optional,
        // the same state as no pinned effect.
        if (const auto text = JsonRead::string(*value))
            data.effectOverride = EffectID::fromRawValue(*text);
        else
            read.fail(key("effectOverride"), "is not text");
    }

    read.number(key("intensity"), data.intensity);
    read.boolean(key("soundEnabled"), data.soundEnabled);
    read.number(key("volume"), data.volume);
    read.boolean(key("snowOnWindows"), data.snowOnWindows);
    read.boolean(key("desktopOnlyEffects"), data.desktopOnlyEffects);
    read.boolean(key("windowAvalanche"), data.windowAvalanche);
    read.boolean(key("showYeti"), data.showYeti);
    read.boolean(key("showSanta"), data.showSanta);
    read.boolean(key("shootingStars"), data.shootingStars);
    read.boolean(key("showPlough"), data.showPlough);
    read.boolean(key("showSled"), data.showSled);
    read.boolean(key("showTrees"), data.showTrees);
    read.boolean(key("showSnowballs"), data.showSnowballs);
    read.boolean(key("useLocation"), data.useLocation);

    if (const auto value = read.member(key("city"))) {
        // The type is tested first because toObject turns any other value into an empty object. A
        // wrong type and an incomplete city end in the same message.
        const auto city = value->isObject() ? City::fromJson(value->toObject()) : std::nullopt;
        if (city)
            data.city = *city;
        else
            read.fail(key("city"), "is not a complete city");
    }

    read.boolean(key("unitsCelsius"), data.unitsCelsius);
    read.boolean(key("reduceMotion"), data.reduceMotion);
    read.boolean(key("launchAtLogin"), data.launchAtLogin);
    read.boolean(key("hasOnboarded"), data.hasOnboarded);

    if (const auto value = read.member(key("lastWeather"))) {
        const auto weather = value->isObject() ? WeatherSnapshot::fromJson(value->toObject()) : std::nullopt;
        if (weather)
            data.lastWeather = *weather;
        else
            read.fail(key("lastWeather"), "is not a complete forecast");
    }

    if (const auto value = read.member(key("wallpaperBackup"))) {
        if (value->isObject()) {
            const QJsonObject backups = value->toObject();
            for (auto it = backups.constBegin(); it != backups.constEnd(); ++it) {
                // One bad path ends the loop. Paths copied before it stay in data, but the
                // recorded failure discards the whole record below.
                if (!it->isString()) {
                    read.fail(key("wallpaperBackup"), "holds a path that is not text");
                    break;
                }
                data.wallpaperBackup.insert(it.key(), it->toString());
            }
        } else {
            read.fail(key("wallpaperBackup"), "is not an object");
        }
    }

    read.boolean(key("showTemperatureInMenuBar"), data.showTemperatureInMenuBar);

    if (const auto value = read.member(key("focusMinutes"))) {
        // A whole number outside the range is pulled in and not refused: 0 becomes 1 and 2000
        // becomes 1440.
        if (const auto minutes = JsonRead::integer(*value))
            data.focusMinutes = std::clamp(*minutes, minFocusMinutes, maxFocusMinutes);
        else
            read.fail(key("focusMinutes"), "is not a whole number");
    }

    // Failures recorded above take effect here, so a new field has to be read before this point or
    // its bad value would go unnoticed.
    if (read.failed()) {
        if (errorMessage)
            *errorMessage = read.error();
        return std::nullopt;
    }
    return data;
}

// errorMessage is written on failure alone and keeps its old text on success, so the returned
// optional is what tells the outcome.
std::optional<SettingsData> SettingsData::decode(const QByteArray& json, QString* errorMessage)
{
    const auto object = JsonRead::object(json);
    if (!object) {
        if (errorMessage)
            *errorMessage = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return fromJson(*object, errorMessage);
}

// Fields are listed by hand: one left out would let two differing records compare equal. Doubles
// are compared without tolerance, so a record holding a NaN is not even equal to itself.
bool operator==(const SettingsData& a, const SettingsData& b)
{
    return a.scene == b.scene && a.backgroundMode == b.backgroundMode && a.autoDayNight == b.autoDayNight
        && a.lateNightMode == b.lateNightMode && a.vignetteSize == b.vignetteSize
        && a.vignetteOpacity == b.vignetteOpacity && a.vignetteWarmth == b.vignetteWarmth
        && a.desktopEnabled == b.desktopEnabled && a.effectOverride == b.effectOverride
        && a.intensity == b.intensity && a.soundEnabled == b.soundEnabled && a.volume == b.volume
        && a.snowOnWindows == b.snowOnWindows && a.desktopOnlyEffects == b.desktopOnlyEffects
        && a.windowAvalanche == b.windowAvalanche && a.showYeti == b.showYeti && a.showSanta == b.showSanta
        && a.shootingStars == b.shootingStars && a.showPlough == b.showPlough && a.showSled == b.showSled
        && a.showTrees == b.showTrees && a.showSnowballs == b.showSnowballs && a.useLocation == b.useLocation
        && a.city == b.city && a.unitsCelsius == b.unitsCelsius && a.reduceMotion == b.reduceMotion
        && a.launchAtLogin == b.launchAtLogin && a.hasOnboarded == b.hasOnboarded
        && a.lastWeather == b.lastWeather && a.wallpaperBackup == b.wallpaperBackup
        && a.showTemperatureInMenuBar == b.showTemperatureInMenuBar && a.focusMinutes == b.focusMinutes;
}
