#include "Tarvo/Weather/GeocodingClient.h"

#include "Tarvo/Weather/CityNameIndex.h"
#include "Tarvo/Weather/MessageCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <geonames.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// libgeonames promises nothing about threads: every call into it holds this.
// Both are left alive at exit: a search may still be running on the thread
// while the process ends.
QMutex& databaseLock()
{
    static QMutex* lock = new QMutex;
    return *lock;
}

QThreadPool& databaseThread()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        // Keep the thread: searches come in bursts while the user types.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QString text(const gchar* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

struct Coordinates
{
    double latitude;
    double longitude;
};

// Every town's position, read once (about 24,000 towns, a few hundred kB), so
// the nearest-town walk costs no database call per town. Caller holds the lock.
const std::vector<Coordinates>& townPositions()
{
    static const std::vector<Coordinates> positions = [] {
        std::vector<Coordinates> all;
        const int count = geonames_get_n_cities();
        all.reserve(std::max(count, 0));
        for (int i = 0; i < count; ++i) {
            GeonamesCity* city = geonames_get_city(i);
            if (!city) {
                all.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0});
                continue;
            }
            all.push_back({geonames_city_get_latitude(city), geonames_city_get_longitude(city)});
            geonames_city_free(city);
        }
        return all;
    }();
    return positions;
}

// Every catalogue of the towns' names the system has, one per language
// (the database's other names for its towns: "Kiev", "Moskau", "Москва").
QStringList catalogPaths()
{
    QStringList paths;
    QSet<QString> languages;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QDir locale(data + QStringLiteral("/locale"));
        for (const QString& language : locale.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = locale.filePath(language + QStringLiteral("/LC_MESSAGES/geonames.mo"));
            if (!languages.contains(language) && QFileInfo(path).isFile()) {
                languages.insert(language);
                paths.append(path);
            }
        }
    }
    return paths;
}

// Every town with the names it answers to: the database's (in the language
// the process runs in, and as stored) and every other name the system's
// catalogues of the database give it, in any language. Built on the first
// search, off the GUI thread. Caller holds the lock.
const CityNameIndex& nameIndex()
{
    static const CityNameIndex index = [] {
        const int count = std::max(geonames_get_n_cities(), 0);
        QList<CityNameIndex::Town> towns(count);
        QList<QByteArray> ids(count);
        QSet<QByteArray> allIds;
        for (int i = 0; i < count; ++i) {
            GeonamesCity* city = geonames_get_city(i);
            if (!city)
                continue;
            CityNameIndex::Town& town = towns[i];
            town.names.append(text(geonames_city_get_name(city)));
            town.regions = {text(geonames_city_get_state(city)), text(geonames_city_get_country(city)),
                            text(geonames_city_get_country_code(city))};
            town.population = geonames_city_get_population(city);
            // The record holds the town's id, its stored name, its state's code
            // and its state's and country's stored names (id, name, state
            // code, state, country code, country, ...).
            if (g_variant_is_of_type(city, G_VARIANT_TYPE("(sssssssudd)"))) {
                const gchar* field = nullptr;
                g_variant_get_child(city, 0, "&s", &field);
                ids[i] = QByteArray(field);
                allIds.insert(ids[i]);
                g_variant_get_child(city, 1, "&s", &field);
                town.names.append(text(field));
                g_variant_get_child(city, 2, "&s", &field);
                const QString stateCode = text(field);
                g_variant_get_child(city, 3, "&s", &field);
                town.regions.append(text(field));
                g_variant_get_child(city, 4, "&s", &field);
                const QString countryCode = text(field);
                g_variant_get_child(city, 5, "&s", &field);
                town.regions.append(text(field));
                // The US states' and the District's codes are the ones people
                // write after a town's name ("Paris, TX"); elsewhere the
                // database's state codes are numbers or its own.
                if (countryCode == u"US" && stateCode.size() == 2)
                    town.stateCode = stateCode;
            }
            geonames_city_free(city);
        }

        // Position of each town by its id, so each catalogue is walked once.
        QHash<QByteArray, int> byId;
        byId.reserve(allIds.size());
        for (int i = 0; i < count; ++i) {
            if (!ids[i].isEmpty())
                byId.insert(ids[i], i);
        }
        for (const QString& path : catalogPaths()) {
            const QHash<QByteArray, QString> names = MessageCatalog::read(path, allIds);
            for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
                const int i = byId.value(it.key(), -1);
                if (i >= 0 && !it.value().isEmpty() && !towns[i].names.contains(it.value()))
                    towns[i].names.append(it.value());
            }
        }
        return CityNameIndex(towns);
    }();
    return index;
}

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

double distanceKilometres(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double earthRadiusKm = 6371.0;
    const double dLat = radians(lat2 - lat1);
    const double dLon = radians(lon2 - lon1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2.0 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

bool isValidCoordinate(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0
        && std::abs(longitude) <= 180.0;
}

} // namespace

QString GeocodingClient::trimmedQuery(const QString& query)
{
    return query.trimmed();
}

bool GeocodingClient::isSearchable(const QString& trimmedQuery)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmedQuery);
    int characters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++characters >= 2)
            return true;
    }
    return false;
}

QList<City> GeocodingClient::cities(const QList<Place>& places, const QString& trimmedQuery)
{
    QList<City> result;
    QSet<QString> seen;
    for (const Place& place : places) {
        QString name = place.locality;
        if (name.isEmpty())
            name = place.name;
        if (name.isEmpty())
            name = trimmedQuery;
        const QString region = !place.administrativeArea.isEmpty() ? place.administrativeArea : place.country;

        const QString key = name.toLower() + QLatin1Char('|') + region.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);

        QStringList parts;
        for (const QString& part : {place.administrativeArea, place.country}) {
            if (!part.isEmpty() && part != name)
                parts.append(part);
        }
        const QString subtitle = parts.isEmpty() ? trimmedQuery : parts.join(QStringLiteral(", "));

        result.append(City{name, subtitle, place.latitude, place.longitude});
        if (result.size() == maximumResults)
            break;
    }
    return result;
}

QList<GeocodingClient::Place> GeocodingClient::findPlaces(const QString& trimmedQuery, QString* error)
{
    QMutexLocker locker(&databaseLock());
    const CityNameIndex& index = nameIndex();
    if (index.isEmpty()) {
        if (error)
            *error = QStringLiteral("The city database is empty.");
        return {};
    }
    // A search for a common prefix matches hundreds of towns; the callers
    // keep eight after de-duplication, so a few dozen are plenty.
    QList<Place> places;
    for (const int found : index.search(trimmedQuery, 64)) {
        GeonamesCity* city = geonames_get_city(found);
        if (!city)
            continue;
        Place place;
        place.locality = text(geonames_city_get_name(city));
        place.name = place.locality;
        place.administrativeArea = text(geonames_city_get_state(city));
        place.country = text(geonames_city_get_country(city));
        place.latitude = geonames_city_get_latitude(city);
        place.longitude = geonames_city_get_longitude(city);
        geonames_city_free(city);
        if (isValidCoordinate(place.latitude, place.longitude))
            places.append(place);
    }
    return places;
}

QList<City> GeocodingClient::searchNow(const QString& query, QString* error)
{
    const QString trimmed = trimmedQuery(query);
    if (!isSearchable(trimmed))
        return {};
    QString failure;
    const QList<Place> places = findPlaces(trimmed, &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return {};
    }
    return cities(places, trimmed);
}

std::optional<QString> GeocodingClient::nearestCityName(double latitude, double longitude)
{
    if (!isValidCoordinate(latitude, longitude))
        return std::nullopt;

    QMutexLocker locker(&databaseLock());
    const std::vector<Coordinates>& towns = townPositions();
    int nearest = -1;
    double nearestKm = nameRadiusKilometres;
    for (size_t i = 0; i < towns.size(); ++i) {
        // A degree of latitude is 111 km everywhere: most towns are ruled
        // out before the trigonometry.
        if (!(std::abs(towns[i].latitude - latitude) * 111.0 <= nearestKm))
            continue;
        const double km = distanceKilometres(latitude, longitude, towns[i].latitude, towns[i].longitude);
        if (km <= nearestKm) {
            nearestKm = km;
            nearest = int(i);
        }
    }
    if (nearest < 0)
        return std::nullopt;

    GeonamesCity* city = geonames_get_city(nearest);
    if (!city)
        return std::nullopt;
    const QString name = text(geonames_city_get_name(city));
    geonames_city_free(city);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void GeocodingClient::cityName(double latitude, double longitude, QObject* context,
                               std::function<void(const std::optional<QString>&)> done)
{
    QPointer<QObject> receiver(context);
    runOnDatabaseThread([latitude, longitude, receiver, done = std::move(done)] {
        const std::optional<QString> name = nearestCityName(latitude, longitude);
        deliverOnMainThread([receiver, done, name] {
            if (receiver)
                done(name);
        });
    });
}

void GeocodingClient::deliverOnMainThread(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void GeocodingClient::runOnDatabaseThread(std::function<void()> work)
{
    databaseThread().start(std::move(work));
}
