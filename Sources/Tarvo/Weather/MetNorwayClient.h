#pragma once

#include "Tarvo/Weather/ForecastRequest.h"
#include "Tarvo/Weather/ForecastResult.h"
#include "core/Clock.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QObject;

// The MET Norway Locationforecast 2.0 "compact" product for one place, turned
// into a WeatherSnapshot: current conditions from the first time step, up to
// 24 hours from the steps that are not older than an hour. One request, no
// retry; a failed refresh falls back to the forecast cache.
class MetNorwayClient
{
public:
    static constexpr int transferTimeoutMs = 20000;
    // The whole request, however steadily bytes arrive.
    static constexpr int totalTimeoutMs = 60000;
    // Largest answer read (a real one is some tens of kilobytes); one byte
    // more ends the transfer as undecodable.
    static constexpr qint64 maximumAnswerBytes = 4 * 1024 * 1024;
    static constexpr int maximumHours = 24;

    // The service's address: https and the host of the build option
    // TARVO_MET_HOST ("api.met.no").
    static QUrl defaultServiceBase();

    // session: the application's network access manager (its cache, if
    // any, serves the service's caching headers). The clock dates the
    // snapshot; both must outlive the requests.
    explicit MetNorwayClient(QNetworkAccessManager& session, const Clock& clock,
                             QUrl serviceBase = defaultServiceBase());

    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    void setTotalTimeout(int milliseconds) { m_totalTimeoutMs = milliseconds; }

    // ".../weatherapi/locationforecast/2.0/compact?lat=59.9100&lon=10.7500",
    // the numbers with a full stop whatever the locale.
    QUrl forecastUrl(double latitude, double longitude) const;
    QNetworkRequest request(double latitude, double longitude) const;

    // Starts the request; see ForecastRequest for how it answers.
    ForecastRequest* forecast(double latitude, double longitude, const QString& cityName, QObject* context,
                              ForecastRequest::Callback done) const;

    // The body of a 2xx answer turned into a snapshot (or the reason it is
    // none); "now" is read from the clock once, after the body has decoded.
    static ForecastResult snapshot(const QByteArray& body, const ForecastRequest::Place& place, const Clock& clock);
    // The same in two steps: decoding, the costly part, which needs nothing
    // but the body and may run on any thread; then the snapshot.
    struct DecodedAnswer;
    static std::shared_ptr<const DecodedAnswer> decode(const QByteArray& body);
    static ForecastResult snapshot(const DecodedAnswer& answer, const ForecastRequest::Place& place,
                                   const Clock& clock);

    // A strict internet date-time ("2026-12-16T12:00:00Z", or with an offset
    // like +01:00; no fractions, no zone-less times).
    static std::optional<QDateTime> parseTime(const QString& text);

    // Gives session an HTTP disk cache in directory (the application's
    // cache folder by default) unless it already has one.
    static void enableHttpCache(QNetworkAccessManager& session, const QString& directory = {});

private:
    QNetworkAccessManager& m_session;
    const Clock& m_clock;
    QUrl m_serviceBase;
    int m_transferTimeoutMs = transferTimeoutMs;
    int m_totalTimeoutMs = totalTimeoutMs;
};
