#pragma once

#include <QString>

// The forecast client's own failures, each with a text the user can read.
class WeatherError
{
public:
    // offline: no connection to the service (refused, no route, no name,
    // TLS failure, or an answer that broke off); tooManyRedirects: the
    // service sent Tarvo from address to address without end; unpackFailed:
    // a good status, but the compressed answer could not be unpacked
    // (damaged, or far larger unpacked than any forecast); timedOut: the
    // service went quiet for the whole idle time-out; tooSlow: the answer
    // kept coming but did not finish within the time allowed for the whole
    // request; badAnswer: what came back was not an HTTP answer at all.
    enum Case { badStatus, noData, offline, tooManyRedirects, unpackFailed, timedOut, tooSlow, badAnswer };

    constexpr WeatherError(Case c) : m_value(c) {}
    static constexpr WeatherError badStatusCode(int statusCode) { return WeatherError(badStatus, statusCode); }

    constexpr Case value() const { return m_value; }
    // The HTTP status of badStatus; 0 for the other cases.
    constexpr int statusCode() const { return m_statusCode; }
    QString errorDescription() const;

    friend constexpr bool operator==(WeatherError a, WeatherError b)
    {
        return a.m_value == b.m_value && a.m_statusCode == b.m_statusCode;
    }

private:
    constexpr WeatherError(Case c, int statusCode) : m_value(c), m_statusCode(statusCode) {}

    Case m_value;
    int m_statusCode = 0;
};
