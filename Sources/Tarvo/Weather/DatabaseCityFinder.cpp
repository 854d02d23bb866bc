/*
 * Adapts the signals of one CitySearch to a single callback, which gets the cities found or, on
 * failure, no value.
 */
#include "Tarvo/Weather/DatabaseCityFinder.h"

#include "Tarvo/Weather/CitySearch.h"

std::unique_ptr<CityFinder> CityFinder::database()
{
    return std::make_unique<DatabaseCityFinder>();
}

DatabaseCityFinder::DatabaseCityFinder()
    : m_search(std::make_unique<CitySearch>())
{
    QObject::connect(m_search.get(), &CitySearch::finished, m_search.get(),
                     [this](const QString&, const QList<City>& cities) {
                         // m_done is emptied before the call, so the callback may start another
                         // find(); clearing it afterwards would lose the new callback.
                         if (Callback done = std::exchange(m_done, {}))
                             done(cities);
                     });
    QObject::connect(m_search.get(), &CitySearch::failed, m_search.get(), [this](const QString&, const QString&) {
        if (Callback done = std::exchange(m_done, {}))
            done(std::nullopt);
    });
}

DatabaseCityFinder::~DatabaseCityFinder() = default;

void DatabaseCityFinder::find(const QString& query, Callback done)
{
    m_done = std::move(done);
    m_search->search(query);
}
