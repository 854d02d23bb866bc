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
        // offline: the service could not be reached at all; every other
        // failure names what went wrong (a status, a time-out, an answer
        // that cannot be read).
        enum Kind { offline, badStatus, noData, badData, timedOut, cancelled };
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
