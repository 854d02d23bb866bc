// The forecast cache file: its place, its JSON form, and that a bad write
// never replaces a good file.
#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Weather/WeatherCache.h"
#include "model/WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

WeatherSnapshot sample()
{
    // Each field gets a value of its own, so a field dropped on saving or loading shows up when
    // the loaded snapshot is compared with this one.
    WeatherSnapshot s;
    s.cityName = QStringLiteral("Tromsø");
    s.latitude = 69.65;
    s.longitude = 18.96;
    s.temperatureC = -7.25;
    s.symbolCode = QStringLiteral("heavysnowshowers_polartwilight");
    s.kind = WeatherKind::snow;
    s.windSpeed = 9.5;
    s.precipitation = 1.2;
    // Midnight UTC on 2 January is one day after the file's zero date: 24 × 3600 = 86400 seconds.
    // The hourly entry an hour later gives 90000. The first test expects both numbers, so a change
    // of date here must be made there too.
    s.fetchedAt = QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
    s.isNight = true;
    s.hourly.append({QDateTime(QDate(2001, 1, 2), QTime(1, 0), Qt::UTC), -7.5, QStringLiteral("snow"),
                     WeatherKind::snow, 0.4});
    return s;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty bytes as an empty one, so callers first
    // assert that a save went through.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WeatherCache, SavedSnapshotReadsBackEqual)
{
    EXPECT_EQ(WeatherCache::filePath(), AppConfig::appSupportDirectory() + QStringLiteral("/weather.json"));
    // Must run before the first save: a missing file is an empty result.
    EXPECT_FALSE(WeatherCache::load().has_value());

    ASSERT_TRUE(WeatherCache::save(sample()));
    const std::optional<WeatherSnapshot> loaded = WeatherCache::load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, sample());

    // Dates are plain seconds since 2001-01-01 UTC; every key is there.
    const QJsonObject json = QJsonDocument::fromJson(readAll(WeatherCache::filePath())).object();
    EXPECT_EQ(json.value(QStringLiteral("fetchedAt")), QJsonValue(86400));
    EXPECT_EQ(json.value(QStringLiteral("kind")), QJsonValue(QStringLiteral("snow")));
    // One key for each of the eleven fields that sample() fills, the hourly list counting as one.
    EXPECT_EQ(json.size(), 11);
    EXPECT_EQ(json.value(QStringLiteral("hourly")).toArray().at(0).toObject().value(QStringLiteral("time")),
              QJsonValue(90000));
    // Nothing left behind by the atomic write.
    EXPECT_EQ(QDir(AppConfig::appSupportDirectory()).entryList(QDir::Files), QStringList{QStringLiteral("weather.json")});
}

TEST(WeatherCache, FailedSaveKeepsThePreviousFile)
{
    ASSERT_TRUE(WeatherCache::save(sample()));
    const QByteArray before = readAll(WeatherCache::filePath());

    // Only the temperature differs from a snapshot that saves, so the refusal can come from
    // nothing else.
    WeatherSnapshot broken = sample();
    broken.temperatureC = std::numeric_limits<double>::quiet_NaN(); // JSON cannot hold it
    EXPECT_FALSE(WeatherCache::save(broken));
    EXPECT_EQ(readAll(WeatherCache::filePath()), before);

    // A folder where the file should be cannot be written either.
    const QString blocked = AppConfig::appSupportDirectory() + QStringLiteral("/blocked");
    // mkpath makes the parent folder as well, so the save fails on the target itself and not on a
    // missing path.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/weather.json")));
    EXPECT_FALSE(WeatherCache::save(sample(), blocked + QStringLiteral("/weather.json")));
}

TEST(WeatherCache, UnreadableFileIsNoCache)
{
    const QString path = AppConfig::appSupportDirectory() + QStringLiteral("/other.json");
    // Three ways to be unusable: text cut off in the middle, an object with none of the keys, and
    // valid JSON that is not an object.
    for (const QByteArray& bytes : {QByteArray("{\"cityName\":"), QByteArray("{}"), QByteArray("null")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the buffered bytes, so that load sees them.
        file.close();
        EXPECT_FALSE(WeatherCache::load(path).has_value()) << bytes.constData();
    }
}

TEST(WeatherCache, ShortWriteKeepsThePreviousFile)
{
    ASSERT_TRUE(WeatherCache::save(sample()));
    const QByteArray before = readAll(WeatherCache::filePath());
    WeatherSnapshot other = sample();
    // With the same city the comparison below would pass even if the new snapshot had replaced the
    // old one.
    other.cityName = QStringLiteral("Bergen");
    {
        WriteFailure full; // only the first few bytes reach the disk
        EXPECT_FALSE(WeatherCache::save(other));
    }
    EXPECT_EQ(readAll(WeatherCache::filePath()), before);
    EXPECT_EQ(WeatherCache::load(), sample());
    EXPECT_EQ(QDir(AppConfig::appSupportDirectory()).entryList(QDir::Files), QStringList{QStringLiteral("weather.json")});
}
