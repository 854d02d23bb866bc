#pragma once

#include "Tarvo/Weather/WeatherError.h"
#include "core/WeatherSnapshot.h"

#include <QString>

#include <optional>

// How one forecast request ended: a snapshot, a failure, or cancelled by the
// caller (which is no failure: nothing should change).
struct ForecastResult
{
    std::optional<WeatherSnapshot> snapshot;
    // The client's own failure.
    std::optional<WeatherError> error;
    // The body did not decode; what was wrong with it, for the log.
    std::optional<QString> decodingFailure;
    bool cancelled = false;

    bool succeeded() const { return snapshot.has_value(); }
    bool isCancelled() const { return cancelled; }
    // The text the user reads for a failure; empty for success or cancel.
    QString errorDescription() const;

    static ForecastResult success(WeatherSnapshot s);
    static ForecastResult failure(WeatherError e);
    static ForecastResult undecodable(const QString& why);
    static ForecastResult cancellation();
};
