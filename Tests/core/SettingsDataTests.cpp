#include "core/JsonWriter.h"
#include "core/OverlayState.h"
#include "core/SettingsData.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace {

std::optional<SettingsData> decode(const char* json)
{
    return SettingsData::decode(QByteArray(json));
}

} // namespace

TEST(SettingsData, DefaultRecordEncodesToExactBytes)
{
    const QByteArray expected =
        "{\"scene\":\"winter-cabin\",\"backgroundMode\":\"scene\",\"autoDayNight\":true,\"desktopEnabled\":true,"
        "\"intensity\":0.6,\"soundEnabled\":true,\"volume\":0.55,\"snowOnWindows\":true,"
        "\"desktopOnlyEffects\":false,\"useLocation\":false,"
        "\"city\":{\"name\":\"Madrid\",\"subtitle\":\"Spain\",\"latitude\":40.4168,\"longitude\":-3.7038},"
        "\"vignetteSize\":0.52,\"vignetteOpacity\":0.55,\"vignetteWarmth\":0.7,\"showYeti\":true,"
        "\"showSanta\":true,\"shootingStars\":true,\"showPlough\":true,\"showSled\":true,\"showTrees\":true,"
        "\"showSnowballs\":true,\"lateNightMode\":\"off\",\"windowAvalanche\":false,\"unitsCelsius\":true,"
        "\"reduceMotion\":false,\"launchAtLogin\":false,\"hasOnboarded\":false,\"wallpaperBackup\":{},"
        "\"showTemperatureInMenuBar\":false,\"focusMinutes\":25}";
    EXPECT_EQ(SettingsData().encoded(), expected);
    EXPECT_EQ(decode("{}"), SettingsData());
}

TEST(SettingsData, DecodeTable)
{
    SettingsData aurora;
    aurora.scene = SceneID::auroraLake;
    SettingsData fifty;
    fifty.focusMinutes = 50;
    SettingsData backups;
    backups.wallpaperBackup.insert(QStringLiteral("HDMI-1"), QStringLiteral("/home/a/b.jpg"));
    SettingsData pinned;
    pinned.effectOverride = EffectID::fireflies;

    const struct
    {
        const char* json;
        std::optional<SettingsData> expected;
    } cases[] = {
        {"{\"scene\":\"aurora\"}", aurora},
        {"{\"scene\":\"aurora-lake\",\"unknownKey\":[1,2]}", aurora},
        {"{\"scene\":7}", SettingsData()},
        {"{\"scene\":\"no-such-scene\"}", SettingsData()},
        {"{\"effectOverride\":\"fireflies\"}", pinned},
        {"{\"effectOverride\":\"blizzard\"}", SettingsData()},
        {"{\"effectOverride\":null}", SettingsData()},
        {"{\"effectOverride\":3}", std::nullopt},
        {"{\"lateNightMode\":\"dusk\"}", std::nullopt},
        {"{\"backgroundMode\":\"wallpaper\"}", std::nullopt},
        {"{\"backgroundMode\":0}", std::nullopt},
        {"{\"showYeti\":null}", SettingsData()},
        {"{\"showYeti\":\"yes\"}", std::nullopt},
        {"{\"showYeti\":1}", std::nullopt},
        {"{\"intensity\":\"0.6\"}", std::nullopt},
        {"{\"focusMinutes\":50}", fifty},
        {"{\"focusMinutes\":50.0}", fifty},
        {"{\"focusMinutes\":25.5}", std::nullopt},
        {"{\"focusMinutes\":\"25\"}", std::nullopt},
        {"{\"city\":{\"name\":\"Oslo\",\"subtitle\":\"Norway\",\"latitude\":59.9}}", std::nullopt},
        {"{\"city\":\"Oslo\"}", std::nullopt},
        {"{\"wallpaperBackup\":{\"HDMI-1\":\"/home/a/b.jpg\"}}", backups},
        {"{\"wallpaperBackup\":{\"HDMI-1\":3}}", std::nullopt},
        {"{\"wallpaperBackup\":[]}", std::nullopt},
        {"{\"lastWeather\":{\"cityName\":\"Oslo\"}}", std::nullopt},
        {"[]", std::nullopt},
        {"{\"scene\":", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.json), c.expected) << c.json;

    QString why;
    EXPECT_FALSE(SettingsData::decode("{\"lateNightMode\":\"dusk\"}", &why));
    EXPECT_TRUE(why.contains(QStringLiteral("lateNightMode"))) << why.toStdString();
}

TEST(SettingsData, FocusMinutesIsKeptInASaneRange)
{
    // A stored count far beyond any focus session must not overflow minutes * 60.
    const struct
    {
        const char* json;
        qint64 minutes;
    } cases[] = {
        {"{\"focusMinutes\":0}", SettingsData::minFocusMinutes},
        {"{\"focusMinutes\":-20}", SettingsData::minFocusMinutes},
        {"{\"focusMinutes\":9000000000000000000}", SettingsData::maxFocusMinutes},
        {"{\"focusMinutes\":1440}", 1440},
    };
    for (const auto& c : cases) {
        const auto data = decode(c.json);
        ASSERT_TRUE(data) << c.json;
        EXPECT_EQ(data->focusMinutes, c.minutes) << c.json;
    }
    SettingsData data;
    data.focusMinutes = std::numeric_limits<qint64>::max();
    EXPECT_EQ(data.focusSeconds(), SettingsData::maxFocusMinutes * 60);
    data.focusMinutes = std::numeric_limits<qint64>::min();
    EXPECT_EQ(data.focusSeconds(), 60);
}

TEST(SettingsData, RoundTripAndOptionalKeys)
{
    SettingsData data;
    EXPECT_FALSE(data.encoded()->contains("effectOverride"));
    EXPECT_FALSE(data.encoded()->contains("lastWeather"));

    data.scene = SceneID::mistyLake;
    data.backgroundMode = BackgroundMode::desktop;
    data.lateNightMode = LateNightMode::scheduled;
    data.effectOverride = EffectID::petals;
    data.intensity = 0.123456789;
    data.city = City{QStringLiteral("Malé"), QStringLiteral("Maldives"), 4.1755, 73.5093};
    data.wallpaperBackup.insert(QStringLiteral("DP-2"), QStringLiteral("/tmp/a \"b\".png"));
    data.showTemperatureInMenuBar = true;
    data.focusMinutes = 45;
    WeatherSnapshot weather{QStringLiteral("Malé"), 4.1755, 73.5093, 29.4, QStringLiteral("rainshowers_day"),
                            WeatherKind::rain, 3.1, 1.2,
                            QDateTime(QDate(2026, 12, 16), QTime(9, 0, 0, 500), Qt::UTC), false, {}};
    data.lastWeather = weather;

    const auto bytes = data.encoded();
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->contains("\"effectOverride\":\"petals\",\"intensity\""));
    EXPECT_EQ(SettingsData::decode(*bytes), data);

    SettingsData other = data;
    other.lastWeather.reset();
    EXPECT_FALSE(other == data);

    data.vignetteWarmth = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(data.encoded());
    data.vignetteWarmth = 0.7;
    data.lastWeather->temperatureC = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(data.encoded());
}

TEST(OverlayState, FirstStateAndEquality)
{
    const OverlayState first;
    const OverlayState listed{SceneID::winterCabin, EffectID::snow, 0.6, 2.0, BackgroundMode::scene, false,
                              false, false, 0.0, 0.52, 0.55, 0.7};
    EXPECT_EQ(first, listed);
    EXPECT_FALSE(first.enabled);
    OverlayState night = first;
    night.nightAmount = 0.5;
    EXPECT_NE(night, first);
}

TEST(JsonWriter, ScalarsReadBackExactly)
{
    const QJsonValue values[] = {
        true, false, 0.6, 0.55, -3.7038, 25, -0.0, 1e15, 1e16, 9007199254740993.0, 787654321.1234568, 1e-7,
        1e300, -1e-300, 0.1 + 0.2, QStringLiteral("plain"), QStringLiteral("a\"b\\c\n\t\r\b\f\x01\x1f é € 🌨 / \u2028"),
        QString(),
    };
    for (const QJsonValue& value : values) {
        const QByteArray text = JsonWriter().add(QStringLiteral("k"), value).bytes();
        const QJsonDocument document = QJsonDocument::fromJson(text);
        ASSERT_TRUE(document.isObject()) << text.toStdString();
        EXPECT_EQ(document.object().value(QStringLiteral("k")), value) << text.toStdString();
    }
    EXPECT_EQ(JsonWriter().add(QStringLiteral("n"), 25).add(QStringLiteral("a"), 0.5).bytes(),
              QByteArray("{\"n\":25,\"a\":0.5}"));
}
