/*
 * Keeps one forecast on disk. save encodes a snapshot before the file is touched and hands the
 * bytes to an atomic write; load reads the file whole and decodes it. The overloads without a path
 * both go through filePath(), so they meet at the same file.
 */
#include "Tarvo/Weather/WeatherCache.h"

#include "Tarvo/Model/AppConfig.h"
#include "core/LogCategories.h"
#include "platform/defaults/AtomicFile.h"

#include <QFile>

QString WeatherCache::filePath()
{
    return AppConfig::appSupportDirectory() + QStringLiteral("/weather.json");
}

bool WeatherCache::save(const WeatherSnapshot& snapshot)
{
    return save(snapshot, filePath());
}

bool WeatherCache::save(const WeatherSnapshot& snapshot, const QString& path)
{
    const std::optional<QByteArray> bytes = snapshot.encoded();
    if (!bytes) {
        qCWarning(lcWeather) << "Forecast not cached: it cannot be encoded";
        return false;
    }
    QString error;
    if (!AtomicFile::write(path, *bytes, &error)) {
        // noquote keeps the stream from putting the QString in quotation marks.
        qCWarning(lcWeather).noquote() << "Forecast not cached:" << error;
        return false;
    }
    return true;
}

std::optional<WeatherSnapshot> WeatherCache::load()
{
    return load(filePath());
}

std::optional<WeatherSnapshot> WeatherCache::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return WeatherSnapshot::decode(file.readAll());
}
