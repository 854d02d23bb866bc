#pragma once

#include <QString>

#include <functional>
#include <optional>

// A place name for a location fix. Never fails: no name is no value.
class Geocoder
{
public:
    using Callback = std::function<void(const std::optional<QString>&)>;

    virtual ~Geocoder() = default;

    virtual void cityName(double /*latitude*/, double /*longitude*/, Callback done) { done(std::nullopt); }
    virtual void cancel() {}
};
