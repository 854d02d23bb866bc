#include "Tarvo/Weather/WeatherError.h"

QString WeatherError::errorDescription() const
{
    switch (m_value) {
    case badStatus:
        return QStringLiteral("The weather service returned %1.").arg(m_statusCode);
    case noData:
        return QStringLiteral("No forecast data was available.");
    case offline:
        // Shown only when there is no earlier forecast to fall back on (that
        // case has its own notice), so it must not promise one.
        return QStringLiteral("No connection. Try again later.");
    case tooManyRedirects:
        return QStringLiteral("The weather service sent Tarvo from one address to another without end.");
    case unpackFailed:
        return QStringLiteral("The weather service's answer could not be unpacked; it is damaged or far too large.");
    case timedOut:
        return QStringLiteral("The weather service did not answer in time.");
    case tooSlow:
        return QStringLiteral("The weather service's answer came too slowly to finish in time.");
    case badAnswer:
        return QStringLiteral("The weather service's answer was not a valid HTTP answer.");
    }
    return {};
}
