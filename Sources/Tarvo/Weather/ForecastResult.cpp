/*
 * Each factory sets one member of a default result and leaves the rest unset; errorDescription()
 * picks its text by which is set.
 */
#include "Tarvo/Weather/ForecastResult.h"

QString ForecastResult::errorDescription() const
{
    if (error)
        return error->errorDescription();
    // The detail in decodingFailure is left out of this text.
    if (decodingFailure)
        return QStringLiteral("The forecast could not be read because it is not in the correct format.");
    return {};
}

ForecastResult ForecastResult::success(WeatherSnapshot s)
{
    ForecastResult result;
    result.snapshot = std::move(s);
    return result;
}

ForecastResult ForecastResult::failure(WeatherError e)
{
    ForecastResult result;
    result.error = e;
    return result;
}

ForecastResult ForecastResult::undecodable(const QString& why)
{
    ForecastResult result;
    result.decodingFailure = why;
    return result;
}

ForecastResult ForecastResult::cancellation()
{
    ForecastResult result;
    // Without the flag this would equal a default result, neither succeeded nor cancelled.
    result.cancelled = true;
    return result;
}
