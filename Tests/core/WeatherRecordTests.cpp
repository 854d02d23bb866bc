/*
 * Checks the weather value types from outside: how symbol codes become kinds, which numbers and
 * texts a snapshot yields, and how snapshots, dates and cities survive being written and read. The
 * snapshot codec tests start from one fixed sample, built anew on each call, and alter a copy, so
 * their edits stay local. Table-driven tests print the failing row's input, which is why rows
 * carry a name or a streamed value. Local-time checks depend on the process time zone, which the
 * variant test sets and which stays in force for tests run after it.
 */
#include "core/City.h"
#include "core/ReferenceDate.h"
#include "core/WeatherKind.h"
#include "core/WeatherSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// The name has letters outside ASCII, the time carries 250 ms and the temperature is negative, so
// a codec that loses any of these fails the round trip.
WeatherSnapshot sampleSnapshot()
{
    const QDateTime fetched = QDateTime(QDate(2026, 12, 16), QTime(11, 30, 15, 250), Qt::UTC);
    WeatherSnapshot snapshot{QStringLiteral("Jyväskylä"), 69.6492, 18.9553, -4.5, QStringLiteral("lightsnow"),
                             WeatherKind::snow, 6.2, 0.3, fetched, true, {}};
    // Each hour differs from the last, so swapped or repeated elements show up: h = 2 gives
    // 13:30:15.250, -6.0 degrees and precipitation 1.0.
    for (int h = 0; h < 3; ++h)
        snapshot.hourly.append({fetched.addSecs(3600 * h), -4.0 - h, QStringLiteral("heavysnowshowers_night"),
                                WeatherKind::snow, 0.5 * h});
    return snapshot;
}

QJsonObject sampleObject()
{
    return sampleSnapshot().toJson();
}

} // namespace

TEST(WeatherKind, FromSymbolCode)
{
    // Codes that contain several weather words fix the precedence: rain with thunder is a storm,
    // and "partlycloudy" must not stop at the "cloudy" inside it. Letter case is ignored, and an
    // empty or unknown code falls back to cloudy.
    const struct
    {
        const char* code;
        WeatherKind kind;
    } cases[] = {
        {"lightrainshowersandthunder_day", WeatherKind::storm},
        {"heavysnowshowers_night", WeatherKind::snow},
        {"lightsleet", WeatherKind::sleet},
        {"rainshowers_day", WeatherKind::rain},
        {"fog", WeatherKind::fog},
        {"partlycloudy_night", WeatherKind::partlyCloudy},
        {"fair_day", WeatherKind::partlyCloudy},
        {"cloudy", WeatherKind::cloudy},
        {"clearsky_day", WeatherKind::clear},
        {"CLEARSKY_DAY", WeatherKind::clear},
        {"", WeatherKind::cloudy},
        {"sunny", WeatherKind::cloudy},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherKind::from(QString::fromLatin1(c.code)), c.kind) << c.code;
}

TEST(WeatherKind, IsNightAndTable)
{
    // A suffix in the code outweighs the hour: "_night" holds at noon and "_day" holds at 23.
    // Polar twilight counts as night.
    EXPECT_TRUE(WeatherKind::isNight(QStringLiteral("clearsky_night"), 12));
    EXPECT_TRUE(WeatherKind::isNight(QStringLiteral("partlycloudy_polartwilight"), 12));
    EXPECT_FALSE(WeatherKind::isNight(QStringLiteral("fair_day"), 23));
    // Without a suffix the hour decides. Day runs from 7 to 19 inclusive, so 6 and 20 are the
    // nearest night hours.
    for (int hour : {6, 20, 0, 23})
        EXPECT_TRUE(WeatherKind::isNight(QStringLiteral("cloudy"), hour)) << hour;
    for (int hour : {7, 19, 12})
        EXPECT_FALSE(WeatherKind::isNight(QStringLiteral("cloudy"), hour)) << hour;

    // Both lists run parallel to allCases(), so a new or reordered kind needs the same change
    // here. Clouds and snow each serve two kinds, so an effect does not identify its kind.
    const QStringList labels = {"Clear", "Partly cloudy", "Cloudy", "Fog", "Rain", "Thunder", "Snow", "Sleet"};
    const QList<EffectID> effects = {EffectID::clear, EffectID::clouds, EffectID::clouds, EffectID::mist,
                                     EffectID::rain,  EffectID::storm,  EffectID::snow,   EffectID::snow};
    // Must stop the test on a mismatch, since the loop below indexes all three lists up to 8.
    ASSERT_EQ(WeatherKind::allCases().size(), 8);
    for (qsizetype i = 0; i < 8; ++i) {
        const WeatherKind kind = WeatherKind::allCases()[i];
        EXPECT_EQ(kind.label(), labels[i]);
        EXPECT_EQ(kind.effect(), effects[i]);
        EXPECT_EQ(WeatherKind::fromRawValue(kind.rawValue()), kind);
    }
    // "Rain" is a label, not a raw value; raw values are matched with their case.
    EXPECT_FALSE(WeatherKind::fromRawValue(QStringLiteral("Rain")));
}

TEST(WeatherSnapshot, Intensity)
{
    // Precipitation picks a base step and wind adds to it. A step begins at its threshold: 0.049
    // stays at 0.28, while 0.05 gives 0.48. Wind adds 0.1 at 2.2 and 0.2 at 4.4, still 0.2 at 11,
    // and nothing when negative. The total stops at 1.0, as for 2 mm with wind 11, where 0.84 +
    // 0.2 would pass it.
    const struct
    {
        double precipitation;
        double wind;
        double intensity;
    } cases[] = {
        {0, 0, 0.28}, {0.05, 0, 0.48}, {0.4, 0, 0.68}, {1.5, 0, 0.84}, {4, 0, 1.0},
        {0, 2.2, 0.38}, {0, 11, 0.48}, {2, 11, 1.0},  {0, -5, 0.28},  {0.049, 4.4, 0.48},
    };
    for (const auto& c : cases) {
        WeatherSnapshot snapshot;
        snapshot.precipitation = c.precipitation;
        snapshot.windSpeed = c.wind;
        // Sums of decimal fractions are not exact in a double, hence the tolerance.
        EXPECT_NEAR(snapshot.intensity(), c.intensity, 1e-12) << c.precipitation << " mm, " << c.wind << " m/s";
    }
}

TEST(WeatherSnapshot, VariantFollowsLocalHour)
{
    // Helsinki is two hours ahead of UTC in December.
    setenv("TZ", "Europe/Helsinki", 1);
    // Makes the C library take up the new TZ; otherwise a zone read earlier could stay in use.
    tzset();
    const auto at = [](int utcHour, int minute) {
        return QDateTime(QDate(2026, 12, 16), QTime(utcHour, minute), Qt::UTC);
    };
    WeatherSnapshot snapshot;
    // The flag wins over the clock: 10:00 UTC is noon in Helsinki and still gives night.
    snapshot.isNight = true;
    EXPECT_EQ(snapshot.variant(at(10, 0)), SceneVariant::night);
    // With the flag off the local hour decides, so the UTC times sit two hours before the limits:
    // 4:59 is 06:59 local, still night, and 17:59 is 19:59 local, still day.
    snapshot.isNight = false;
    EXPECT_EQ(snapshot.variant(at(4, 59)), SceneVariant::night);
    EXPECT_EQ(snapshot.variant(at(5, 0)), SceneVariant::day);
    EXPECT_EQ(snapshot.variant(at(17, 59)), SceneVariant::day);
    EXPECT_EQ(snapshot.variant(at(18, 0)), SceneVariant::night);
}

TEST(WeatherSnapshot, TemperatureText)
{
    // Halves round away from zero, so 2.5 gives 3 and -0.5 gives -1. A value that rounds to zero
    // from below loses its minus sign. Numbers that are not finite, or too large to show, become
    // dashes.
    const struct
    {
        double celsius;
        const char* text;
    } cases[] = {
        {21.5, "22°"},
        {-0.5, "-1°"},
        {-0.4, "0°"},
        {2.5, "3°"},
        {std::numeric_limits<double>::quiet_NaN(), "--°"},
        {std::numeric_limits<double>::infinity(), "--°"},
        {1e300, "--°"},
    };
    for (const auto& c : cases) {
        WeatherSnapshot snapshot;
        snapshot.temperatureC = c.celsius;
        EXPECT_EQ(snapshot.temperatureText(), QString::fromUtf8(c.text)) << c.celsius;
    }
}

TEST(WeatherSnapshot, RoundTripKeepsEveryField)
{
    const WeatherSnapshot snapshot = sampleSnapshot();
    const auto bytes = snapshot.encoded();
    ASSERT_TRUE(bytes);
    // Keys come in a fixed order, with latitude straight after cityName; QJsonObject's own sorting
    // would put fetchedAt between them.
    EXPECT_TRUE(bytes->startsWith("{\"cityName\":\"Jyväskylä\",\"latitude\":69.6492,"));
    const auto decoded = WeatherSnapshot::decode(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, snapshot);
    // Compares the instants directly, so the 250 ms are checked whatever the snapshot's equality
    // takes into account.
    EXPECT_EQ(decoded->fetchedAt.toMSecsSinceEpoch(), snapshot.fetchedAt.toMSecsSinceEpoch());

    // The same place written in decomposed form is the same text.
    WeatherSnapshot decomposed = snapshot;
    decomposed.cityName = snapshot.cityName.normalized(QString::NormalizationForm_D);
    // Confirms that the two spellings really differ as strings; without that, the equality below
    // would prove nothing.
    ASSERT_NE(decomposed.cityName, snapshot.cityName);
    EXPECT_EQ(decomposed, snapshot);

    WeatherSnapshot broken = snapshot;
    // JSON has no NaN, so encoding gives no bytes at all instead of an altered record.
    broken.windSpeed = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(broken.encoded());
}

TEST(WeatherSnapshot, DecodingIsStrict)
{
    // Changes one key of a fresh sample; an undefined value stands for removing the key, so each
    // row differs from a valid record in one place.
    const auto with = [](const QString& key, const QJsonValue& value) {
        QJsonObject object = sampleObject();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return object;
    };
    // The JSON getters return copies, so the edited hour has to be put back into the array and the
    // array into the object. Skip either step and badHour would still be a complete record.
    QJsonObject badHour = sampleObject();
    QJsonArray hours = badHour.value(QStringLiteral("hourly")).toArray();
    QJsonObject hour = hours[1].toObject();
    hour.remove(QStringLiteral("precipitation"));
    hours[1] = hour;
    badHour.insert(QStringLiteral("hourly"), hours);

    // Unknown keys are ignored and an empty hour list is fine, but a missing, null or wrongly
    // typed field refuses the record, with no conversion from 1 to true or from text to number.
    // One bad hour refuses the whole snapshot.
    const struct
    {
        const char* name;
        QJsonObject object;
        bool decodes;
    } cases[] = {
        {"complete", sampleObject(), true},
        {"extra key", with(QStringLiteral("extra"), 1), true},
        {"empty hourly", with(QStringLiteral("hourly"), QJsonArray()), true},
        {"no hourly", with(QStringLiteral("hourly"), QJsonValue::Undefined), false},
        {"kind in capitals", with(QStringLiteral("kind"), QStringLiteral("Rain")), false},
        {"fetchedAt as text", with(QStringLiteral("fetchedAt"), QStringLiteral("2026-12-16T11:30:00Z")), false},
        {"isNight as 1", with(QStringLiteral("isNight"), 1), false},
        {"null temperature", with(QStringLiteral("temperatureC"), QJsonValue::Null), false},
        {"number as text", with(QStringLiteral("latitude"), QStringLiteral("69.6")), false},
        {"bad hourly element", badHour, false},
        {"hourly element not an object", with(QStringLiteral("hourly"), QJsonArray{1}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherSnapshot::fromJson(c.object).has_value(), c.decodes) << c.name;

    // Valid JSON that is not an object is refused, as is text that breaks off.
    EXPECT_FALSE(WeatherSnapshot::decode("[1,2]"));
    EXPECT_FALSE(WeatherSnapshot::decode("{\"cityName\":"));
}

TEST(ReferenceDate, SecondsSince2001)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(ReferenceDate::secondsSince(reference), 0.0);
    EXPECT_EQ(ReferenceDate::secondsSince(reference.addSecs(-1)), -1.0);
    // The fraction .125 is exact in binary, so the expected milliseconds need no tolerance.
    EXPECT_EQ(ReferenceDate::fromSeconds(787654321.125)->toMSecsSinceEpoch(),
              reference.addMSecs(787654321125).toMSecsSinceEpoch());
    EXPECT_FALSE(ReferenceDate::fromSeconds(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(ReferenceDate::fromSeconds(1e300));

    // Every date read comes back as the same count of seconds, up to the
    // far edge; a count whose milliseconds a double cannot hold (the
    // fuzzer's 4444444444444.444) is refused.
    for (const double seconds : {999999999999.999, -999999999999.999, 12345678901.001}) {
        const std::optional<QDateTime> date = ReferenceDate::fromSeconds(seconds);
        ASSERT_TRUE(date) << seconds;
        // Compares optionals, so a refusal on the second reading fails too.
        EXPECT_EQ(ReferenceDate::fromSeconds(ReferenceDate::secondsSince(*date)), date) << seconds;
    }
    EXPECT_FALSE(ReferenceDate::fromSeconds(4444444444444.444444444));
}

TEST(City, IdentityAndJson)
{
    // Whole coordinates keep one decimal in the id, and the subtitle is left out of it, as the
    // Madrid row shows.
    EXPECT_EQ((City{QStringLiteral("Oslo"), QString(), 60, 11}).id(), QStringLiteral("Oslo|60.0|11.0"));
    EXPECT_EQ((City{QStringLiteral("Madrid"), QStringLiteral("Spain"), 40.4168, -3.7038}).id(),
              QStringLiteral("Madrid|40.4168|-3.7038"));
    // Coordinates far outside the globe still give a whole, exact id.
    for (const double far : {1e64, -1.7976931348623157e308, 5e-324}) {
        const QStringList parts = City{QStringLiteral("Far"), QString(), far, far}.id().split(u'|');
        // Guards the indexing below, and shows that neither number was cut off before its
        // separator.
        ASSERT_EQ(parts.size(), 3) << far;
        EXPECT_EQ(parts[1], parts[2]);
        bool ok = false;
        // Exact equality on purpose: the text must carry enough digits to give back the same
        // double, even for the smallest one, 5e-324.
        EXPECT_EQ(parts[1].toDouble(&ok), far);
        EXPECT_TRUE(ok) << parts[1].toStdString();
    }

    const City city{QStringLiteral("Malé"), QStringLiteral("Maldives"), 4.1755, 73.5093};
    EXPECT_EQ(City::decode(*city.encoded()), city);
    EXPECT_EQ(*city.encoded(), QByteArray("{\"name\":\"Malé\",\"subtitle\":\"Maldives\",\"latitude\":4.1755,"
                                          "\"longitude\":73.5093}"));
    // A missing longitude and a null subtitle each refuse the city; neither is filled with a
    // default.
    EXPECT_FALSE(City::decode("{\"name\":\"Oslo\",\"subtitle\":\"\",\"latitude\":60}"));
    EXPECT_FALSE(City::decode("{\"name\":\"Oslo\",\"subtitle\":null,\"latitude\":60,\"longitude\":11}"));
}
