#pragma once

#include "Tarvo/Weather/CityFinder.h"

#include <memory>

class CitySearch;

// Finds cities in the offline city database. Only the newest search
// answers, so a slow early one never replaces the rows of a later one.
class DatabaseCityFinder final : public CityFinder
{
public:
    DatabaseCityFinder();
    ~DatabaseCityFinder() override;

    void find(const QString& query, Callback done) override;

private:
    std::unique_ptr<CitySearch> m_search;
    Callback m_done;
};
