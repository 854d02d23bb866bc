#pragma once

#include "core/City.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// Names for places and places for names, from the offline city database
// (libgeonames: towns of 15,000 people or more, world-wide). No network, no
// usage limits, nothing about the user leaves the machine.
//
// The database calls take a few hundred milliseconds, so the asynchronous
// forms run them on one worker thread and answer on the caller's thread.
// CitySearch wraps search() for a search field.
class GeocodingClient
{
public:
    // One database hit in the shape the naming rules read. Empty text means
    // the database has no such part.
    struct Place
    {
        QString locality;
        QString administrativeArea;
        QString country;
        QString name;
        double latitude = 0.0;
        double longitude = 0.0;
    };

    static constexpr int maximumResults = 8;
    // A fix farther than this from every known town gets no name: a town
    // half a country away would only mislead.
    static constexpr double nameRadiusKilometres = 50.0;

    // The query as it is searched: white space and line breaks trimmed.
    static QString trimmedQuery(const QString& query);
    // Fewer than two user-perceived characters are not worth a search.
    static bool isSearchable(const QString& trimmedQuery);

    // Names, de-duplicates and caps the database hits, in their order.
    static QList<City> cities(const QList<Place>& places, const QString& trimmedQuery);

    // Blocking: the database hits for a trimmed query, best first. On failure
    // returns an empty list and sets *error.
    static QList<Place> findPlaces(const QString& trimmedQuery, QString* error = nullptr);
    // Blocking: the full search, an empty list for a query too short to search.
    static QList<City> searchNow(const QString& query, QString* error = nullptr);
    // Blocking: the name of the nearest town within nameRadiusKilometres.
    static std::optional<QString> nearestCityName(double latitude, double longitude);

    // The town name for a location fix, delivered on the main thread (not at
    // all once context, an object of the main thread, is gone). Never fails: no town is no name.
    static void cityName(double latitude, double longitude, QObject* context,
                         std::function<void(const std::optional<QString>&)> done);

    // Runs work on the database thread, one job at a time.
    static void runOnDatabaseThread(std::function<void()> work);
    // Runs work on the main thread's event loop.
    static void deliverOnMainThread(std::function<void()> work);
};
