#pragma once

#include "core/City.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

// The city search behind a search field, reduced to one question: which
// cities match this text? Screens hold it through this interface so that
// tests can answer in their own time and order. find() answers once, on the
// main thread, with the places found (no value when the search failed); a
// newer find() may supersede an older one, which then never answers; nothing
// answers once the finder is gone.
class CityFinder
{
public:
    using Callback = std::function<void(const std::optional<QList<City>>&)>;

    virtual ~CityFinder() = default;

    virtual void find(const QString& query, Callback done) = 0;

    // The offline city database.
    static std::unique_ptr<CityFinder> database();
};
