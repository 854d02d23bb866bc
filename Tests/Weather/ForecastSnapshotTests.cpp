// Turning the service's compact answer into a snapshot: the recorded answer,
// strict decoding, defaults, the hourly window.
#include "Tarvo/Weather/MetNorwayClient.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The place passed to every snapshot call here. RecordedCompactAnswer expects its name and both
// coordinates back unchanged, compared with exact equality.
const ForecastRequest::Place oslo{59.91, 10.75, QStringLiteral("Oslo")};

// Month and year are fixed, so a test names only the day and hour it cares about. The instant is
// in UTC, which the suite also makes the local zone.
QDateTime utc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::UTC);
}

// Converting to UTC first makes Qt::ISODate end the text in Z, and that format writes no fraction
// of a second. Both matter, because parseTime refuses a time without a zone or with a fraction.
QString isoTime(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODate);
}

// One forecast step in short form. The tests fill it by position, so the order of the fields is
// part of its use. An empty optional leaves the key out of the JSON altogether; explicit nulls are
// written by hand in MissingValuesTakeTheirDefaults.
struct StepSpec
{
    QString time;
    // Leaving this out gives a step at -1.0, so a step without any temperature has to pass
    // std::nullopt explicitly.
    std::optional<double> temperature = -1.0;
    std::optional<QString> next1;
    // Takes effect only together with next1, because makeStep writes the amount inside the
    // next_1_hours object.
    std::optional<double> next1Precipitation;
    std::optional<QString> next6;
};

// Builds the nested shape the decoder demands: time beside data, and instant.details present even
// when the temperature is missing, since a step without instant details fails the whole answer.
QJsonObject makeStep(const StepSpec& spec)
{
    QJsonObject details{{QStringLiteral("wind_speed"), 2.0}, {QStringLiteral("relative_humidity"), 80.0}};
    if (spec.temperature)
        details.insert(QStringLiteral("air_temperature"), *spec.temperature);
    QJsonObject data{{QStringLiteral("instant"), QJsonObject{{QStringLiteral("details"), details}}}};
    // Without a symbol the entire next_1_hours object is absent, not merely its summary.
    if (spec.next1) {
        QJsonObject next{{QStringLiteral("summary"), QJsonObject{{QStringLiteral("symbol_code"), *spec.next1}}}};
        if (spec.next1Precipitation)
            next.insert(QStringLiteral("details"),
                        QJsonObject{{QStringLiteral("precipitation_amount"), *spec.next1Precipitation}});
        data.insert(QStringLiteral("next_1_hours"), next);
    }
    if (spec.next6) {
        data.insert(QStringLiteral("next_6_hours"),
                    QJsonObject{{QStringLiteral("summary"), QJsonObject{{QStringLiteral("symbol_code"), *spec.next6}}},
                                {QStringLiteral("details"), QJsonObject{{QStringLiteral("precipitation_amount"), 9.0}}}});
    }
    return QJsonObject{{QStringLiteral("time"), spec.time}, {QStringLiteral("data"), data}};
}

// Wraps the steps in the smallest root that decodes. They keep the order given and are not sorted,
// which the window test uses to place a 09:00 step after a 12:00 one.
QByteArray answer(const QList<StepSpec>& specs)
{
    QJsonArray steps;
    for (const StepSpec& spec : specs)
        steps.append(makeStep(spec));
    const QJsonObject root{{QStringLiteral("type"), QStringLiteral("Feature")},
                           {QStringLiteral("properties"), QJsonObject{{QStringLiteral("timeseries"), steps}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Reads a recorded answer from the source tree. The check is EXPECT because ASSERT cannot be used
// in a function that returns a value; if the file does not open, the failure is recorded and the
// test goes on with an empty body.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TARVO_TEST_SOURCE_DIR "/Tests/Weather/fixtures/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The hour rule of night detection reads the local clock; pin it to UTC.
class ForecastSnapshot : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Setting the variable alone is not enough: tzset makes the C library take over the new
        // zone. This runs once before the first test of the suite and stays in force for the rest
        // of the process.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

} // namespace

TEST_F(ForecastSnapshot, RecordedCompactAnswer)
{
    FakeClock clock(utc(16, 12));
    const ForecastResult result = MetNorwayClient::snapshot(fixture("compact-oslo.json"), oslo, clock);
    ASSERT_TRUE(result.succeeded()) << result.decodingFailure.value_or(QString()).toStdString();
    const WeatherSnapshot& s = *result.snapshot;

    EXPECT_EQ(s.cityName, QStringLiteral("Oslo"));
    EXPECT_EQ(s.latitude, 59.91);
    EXPECT_EQ(s.longitude, 10.75);
    // Equal to the 11:00 row of the table below and not to the -2.8 of 12:00, although the clock
    // stands at noon.
    EXPECT_EQ(s.temperatureC, -3.1);
    EXPECT_EQ(s.symbolCode, QStringLiteral("lightsnow"));
    EXPECT_EQ(s.kind, WeatherKind::snow);
    EXPECT_EQ(s.windSpeed, 3.4);
    EXPECT_EQ(s.precipitation, 0.3);
    EXPECT_EQ(s.fetchedAt, utc(16, 12));
    EXPECT_FALSE(s.isNight); // no suffix, 12:00 local

    struct Hour
    {
        QDateTime time;
        double temperature;
        const char* symbol;
        WeatherKind kind;
        double precipitation;
    };
    // 11:00 is exactly an hour old and stays; 18:00 and 00:00 only have the
    // six-hour outlook, whose amount is never used.
    const Hour expected[] = {
        {utc(16, 11), -3.1, "lightsnow", WeatherKind::snow, 0.3},
        {utc(16, 12), -2.8, "snow", WeatherKind::snow, 0.6},
        {utc(16, 13), -2.2, "cloudy", WeatherKind::cloudy, 0.0},
        {utc(16, 14), -2.5, "partlycloudy_day", WeatherKind::partlyCloudy, 0.0},
        {utc(16, 18), -6.4, "clearsky_night", WeatherKind::clear, 0.0},
        {utc(17, 0), -9.0, "clearsky_night", WeatherKind::clear, 0.0},
    };
    // Stops the test on a wrong length, so the loop below cannot index past the end of a shorter
    // list.
    ASSERT_EQ(s.hourly.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.hourly[i].time, expected[i].time);
        // Exact equality on doubles: the numbers have to pass from the JSON to the snapshot
        // without arithmetic or rounding.
        EXPECT_EQ(s.hourly[i].temperatureC, expected[i].temperature);
        EXPECT_EQ(s.hourly[i].symbolCode, QLatin1String(expected[i].symbol));
        EXPECT_EQ(s.hourly[i].kind, expected[i].kind);
        EXPECT_EQ(s.hourly[i].precipitation, expected[i].precipitation);
    }
}

TEST_F(ForecastSnapshot, UnreadableAnswersFailWithTheDecodingError)
{
    const QByteArray good = fixture("compact-oslo.json");
    struct Case
    {
        const char* name;
        QByteArray body;
    };
    // The rows go from bodies that are not JSON, through missing levels, down to single values of
    // the wrong type. One bad value rejects the whole answer, even a humidity the snapshot does
    // not use. Half of the recorded answer fails because its closing braces are cut off.
    const Case cases[] = {
        {"empty body", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"not JSON", "<html><body>Service Unavailable</body></html>"},
        {"a list", "[]"},
        {"no properties", R"({"type":"Feature"})"},
        {"no timeseries", R"({"properties":{"meta":{}}})"},
        {"timeseries not a list", R"({"properties":{"timeseries":{}}})"},
        {"null timeseries", R"({"properties":{"timeseries":null}})"},
        {"step not an object", R"({"properties":{"timeseries":[1]}})"},
        {"time a number", R"({"properties":{"timeseries":[{"time":5,"data":{"instant":{"details":{}}}}]}})"},
        {"no data", R"({"properties":{"timeseries":[{"time":"2026-12-16T12:00:00Z"}]}})"},
        {"no instant details", R"({"properties":{"timeseries":[{"time":"2026-12-16T12:00:00Z","data":{"instant":{}}}]}})"},
        {"temperature as text",
         R"({"properties":{"timeseries":[{"time":"2026-12-16T12:00:00Z","data":{"instant":{"details":{"air_temperature":"-3"}}}}]}})"},
        {"unused humidity as text",
         R"({"properties":{"timeseries":[{"time":"2026-12-16T12:00:00Z","data":{"instant":{"details":{"relative_humidity":"high"}}}}]}})"},
        {"summary without symbol",
         R"({"properties":{"timeseries":[{"time":"2026-12-16T12:00:00Z","data":{"instant":{"details":{}},"next_1_hours":{"summary":{}}}}]}})"},
        {"precipitation as text",
         R"({"properties":{"timeseries":[{"time":"2026-12-16T12:00:00Z","data":{"instant":{"details":{}},"next_6_hours":{"details":{"precipitation_amount":"1"}}}}]}})"},
    };
    FakeClock clock(utc(16, 12));
    for (const Case& c : cases) {
        const ForecastResult result = MetNorwayClient::snapshot(c.body, oslo, clock);
        // A body that cannot be decoded sets decodingFailure and leaves error empty, so a caller
        // can tell it from an answer that was read but held nothing. There is a description to
        // show either way.
        EXPECT_FALSE(result.succeeded()) << c.name;
        EXPECT_TRUE(result.decodingFailure.has_value()) << c.name;
        EXPECT_FALSE(result.error.has_value()) << c.name;
        EXPECT_FALSE(result.errorDescription().isEmpty()) << c.name;
    }

    // An empty list is well formed, so it is reported as noData and not as a decoding failure.
    const ForecastResult empty = MetNorwayClient::snapshot(R"({"properties":{"timeseries":[]}})", oslo, clock);
    ASSERT_TRUE(empty.error.has_value());
    EXPECT_EQ(*empty.error, WeatherError::noData);
    EXPECT_EQ(empty.errorDescription(), QStringLiteral("No forecast data was available."));
}

TEST_F(ForecastSnapshot, MissingValuesTakeTheirDefaults)
{
    FakeClock clock(utc(16, 12));
    // Nulls count as missing; the first step has only the six-hour outlook.
    const QByteArray nulls = R"({"properties":{"timeseries":[
        {"time":"2026-12-16T12:00:00Z","data":{"instant":{"details":{"air_temperature":null,"wind_speed":null}},
            "next_1_hours":null,"next_6_hours":{"summary":{"symbol_code":"heavyrain"},"details":{"precipitation_amount":7}}}},
        {"time":"2026-12-16T13:00:00Z","data":{"instant":{"details":{}},
            "next_6_hours":{"summary":{"symbol_code":"sleet"}}}},
        {"time":"2026-12-16T14:00:00Z","data":{"instant":{"details":{"air_temperature":4.0}},
            "next_1_hours":{"details":{"precipitation_amount":1.5}}}}
    ]}})";
    const ForecastResult result = MetNorwayClient::snapshot(nulls, oslo, clock);
    ASSERT_TRUE(result.succeeded());
    const WeatherSnapshot& s = *result.snapshot;
    EXPECT_EQ(s.temperatureC, 0.0);
    EXPECT_EQ(s.windSpeed, 0.0);
    // The present takes its symbol from next_1_hours alone. That is null here, so it becomes
    // cloudy even though the same step's six-hour outlook says heavyrain.
    EXPECT_EQ(s.symbolCode, QStringLiteral("cloudy"));
    EXPECT_EQ(s.kind, WeatherKind::cloudy);
    EXPECT_EQ(s.precipitation, 0.0);

    ASSERT_EQ(s.hourly.size(), 3);
    // The hourly list does fall back to the six-hour symbol, so this step reads heavyrain here and
    // cloudy in the present. The outlook's amount of 7 is still left out.
    EXPECT_EQ(s.hourly[0].symbolCode, QStringLiteral("heavyrain"));
    EXPECT_EQ(s.hourly[0].precipitation, 0.0);
    EXPECT_EQ(s.hourly[1].symbolCode, QStringLiteral("sleet"));
    EXPECT_EQ(s.hourly[1].kind, WeatherKind::sleet);
    EXPECT_EQ(s.hourly[1].temperatureC, 0.0); // the current temperature, itself defaulted
    EXPECT_EQ(s.hourly[2].symbolCode, QStringLiteral("cloudy")); // next_1_hours without a summary
    EXPECT_EQ(s.hourly[2].precipitation, 1.5);
    EXPECT_EQ(s.hourly[2].temperatureC, 4.0);

    // A later step without a temperature borrows the current one.
    const ForecastResult borrowed = MetNorwayClient::snapshot(
        answer({{QStringLiteral("2026-12-16T12:00:00Z"), 5.5, QStringLiteral("rain"), 0.8, std::nullopt},
                {QStringLiteral("2026-12-16T13:00:00Z"), std::nullopt, QStringLiteral("rain"), std::nullopt, std::nullopt}}),
        oslo, clock);
    ASSERT_TRUE(borrowed.succeeded());
    EXPECT_EQ(borrowed.snapshot->hourly[1].temperatureC, 5.5);
    // Only the temperature is borrowed. A missing amount becomes 0.0 and does not repeat the first
    // step's 0.8.
    EXPECT_EQ(borrowed.snapshot->hourly[1].precipitation, 0.0);
}

TEST_F(ForecastSnapshot, HourlyWindowKeepsTheLastHourAndCapsAt24)
{
    // At 12:30 the limit is 11:30. The step at 11:29:59 falls out and the one at exactly 11:30:00
    // stays. The 09:00 step stands between 12:00 and 13:00 to show that each step is judged by its
    // own time, not by its position.
    FakeClock clock(utc(16, 12, 30));
    const ForecastResult window = MetNorwayClient::snapshot(
        answer({{QStringLiteral("2026-12-16T11:00:00Z"), 1.0, QStringLiteral("fog"), 0.0, std::nullopt},
                {QStringLiteral("2026-12-16T11:29:59Z"), 2.0, QStringLiteral("fog"), 0.0, std::nullopt},
                {QStringLiteral("2026-12-16T11:30:00Z"), 3.0, QStringLiteral("fog"), 0.0, std::nullopt},
                {QStringLiteral("2026-12-16T12:00:00Z"), 4.0, QStringLiteral("fog"), 0.0, std::nullopt},
                {QStringLiteral("2026-12-16T09:00:00Z"), 5.0, QStringLiteral("fog"), 0.0, std::nullopt},
                {QStringLiteral("2026-12-16T13:00:00Z"), 6.0, QStringLiteral("fog"), 0.0, std::nullopt}}),
        oslo, clock);
    ASSERT_TRUE(window.succeeded());
    // The first step still gives the present, though it is too old for the list.
    EXPECT_EQ(window.snapshot->temperatureC, 1.0);
    // Each step was given its own temperature, so the values serve as labels: 3.0, 4.0 and 6.0
    // stand for 11:30, 12:00 and 13:00, in the order of the answer.
    QList<double> temperatures;
    for (const HourlyForecast& hour : window.snapshot->hourly)
        temperatures.append(hour.temperatureC);
    EXPECT_EQ(temperatures, (QList<double>{3.0, 4.0, 6.0}));

    // Ninety hourly steps from 12:00 on the 16th, all inside the window at 12:30. Only the cap can
    // shorten the list: the 24 kept run from 12:00 to 11:00 on the 17th.
    QList<StepSpec> ninety;
    for (int i = 0; i < 90; ++i)
        ninety.append({isoTime(utc(16, 12).addSecs(3600 * i)), double(i), QStringLiteral("rain"), 0.1, std::nullopt});
    const ForecastResult many = MetNorwayClient::snapshot(answer(ninety), oslo, clock);
    ASSERT_TRUE(many.succeeded());
    ASSERT_EQ(many.snapshot->hourly.size(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(many.snapshot->hourly[i].time, utc(16, 12).addSecs(3600 * i));

    // Every step older than an hour: an empty list, not a failure.
    FakeClock later(utc(20, 0));
    // Three steps from 12:00 to 14:00 on the 16th, read at midnight on the 20th. The first still
    // supplies the present, which is why this succeeds while an empty timeseries does not.
    const ForecastResult stale = MetNorwayClient::snapshot(answer(ninety.mid(0, 3)), oslo, later);
    ASSERT_TRUE(stale.succeeded());
    EXPECT_TRUE(stale.snapshot->hourly.isEmpty());
}

TEST_F(ForecastSnapshot, StepTimesAreStrictInternetDateTimes)
{
    struct Case
    {
        const char* text;
        std::optional<QDateTime> expected;
    };
    // Offsets are applied: 13:00 at +01:00 and 08:30 at -03:30 are both 12:00 UTC. The refused
    // rows each break one rule, such as a fraction, a missing zone, a space or small t as
    // separator, a day or hour that does not exist, or an offset without its colon.
    const Case cases[] = {
        {"2026-12-16T12:00:00Z", utc(16, 12)},
        {"2026-12-16T13:00:00+01:00", utc(16, 12)},
        {"2026-12-16T08:30:00-03:30", utc(16, 12)},
        {"2026-12-16T12:00:00.5Z", std::nullopt},
        {"2026-12-16T12:00:00", std::nullopt},
        {"2026-12-16 12:00:00Z", std::nullopt},
        {"2026-12-16t12:00:00z", std::nullopt},
        {"2026-02-30T12:00:00Z", std::nullopt},
        {"2026-12-16T24:00:00Z", std::nullopt},
        {"2026-12-16T12:00:00+0100", std::nullopt},
        {"", std::nullopt},
    };
    // QDateTime equality compares the instant, so a time read with an offset equals its UTC
    // counterpart. An empty optional equals only another empty one.
    for (const Case& c : cases)
        EXPECT_EQ(MetNorwayClient::parseTime(QLatin1String(c.text)), c.expected) << c.text;

    // A first step whose time does not parse still gives the present weather.
    FakeClock clock(utc(16, 12));
    const ForecastResult result = MetNorwayClient::snapshot(
        answer({{QStringLiteral("2026-12-16T12:00:00.000Z"), 7.0, QStringLiteral("rain"), 1.0, std::nullopt},
                {QStringLiteral("2026-12-16T13:00:00Z"), 8.0, QStringLiteral("rain"), 1.0, std::nullopt}}),
        oslo, clock);
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.snapshot->temperatureC, 7.0);
    // The .000Z step drops out of the list because it cannot be placed in the window, leaving the
    // 13:00 step alone. Its temperature of 7.0 is still the present one.
    ASSERT_EQ(result.snapshot->hourly.size(), 1);
    EXPECT_EQ(result.snapshot->hourly[0].temperatureC, 8.0);
}

TEST_F(ForecastSnapshot, NightFromTheSymbolElseTheLocalHour)
{
    struct Case
    {
        const char* symbol;
        int hour;
        bool night;
    };
    // A suffix decides whatever the hour: _night and _polartwilight are night at noon, _day is day
    // at 23:00. A symbol without one goes by the hour, tested on both sides of each border: 6 is
    // night and 7 is day, 19 is day and 20 is night.
    const Case cases[] = {
        {"clearsky_night", 12, true},
        {"partlycloudy_polartwilight", 12, true},
        {"fair_day", 23, false},
        {"cloudy", 6, true},
        {"cloudy", 7, false},
        {"cloudy", 19, false},
        {"cloudy", 20, true},
    };
    for (const Case& c : cases) {
        // The clock and the only step share the hour, so the step is current in every row. With
        // the zone pinned to UTC, this hour is also the local hour the rule reads.
        FakeClock clock(utc(16, c.hour));
        const ForecastResult result = MetNorwayClient::snapshot(
            answer({{isoTime(utc(16, c.hour)), 0.0, QLatin1String(c.symbol), 0.0, std::nullopt}}), oslo, clock);
        ASSERT_TRUE(result.succeeded());
        EXPECT_EQ(result.snapshot->isNight, c.night) << c.symbol << " at " << c.hour;
    }
}
