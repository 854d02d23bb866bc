#include "Tarvo/Weather/WeatherCache.h"

#include "Tarvo/Model/AppConfig.h"

#include <QFile>
#include <QSaveFile>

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
    if (!bytes)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
