#pragma once

#include "core/WeatherSnapshot.h"

#include <QString>

#include <functional>
#include <optional>

// The forecast for a place, from the weather service.
class ForecastSource
{
public:
    struct Failure
    {
        enum Kind { offline, badStatus, noData, badData, cancelled };
        Kind kind = offline;
        QString message;
    };

    struct Result
    {
        std::optional<WeatherSnapshot> snapshot;
        Failure failure;
    };

    using Callback = std::function<void(const Result&)>;

    virtual ~ForecastSource() = default;

    // `done` runs exactly once on the main thread unless cancel() comes
    // first. The default has no weather service.
    virtual void forecast(double /*latitude*/, double /*longitude*/, const QString& /*cityName*/, Callback done)
    {
        done(Result{std::nullopt, {Failure::offline, QStringLiteral("No connection. Showing the last forecast.")}});
    }

    virtual void cancel() {}
};
