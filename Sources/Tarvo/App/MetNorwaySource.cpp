/*
 * Fetches forecasts through a MetNorwayClient on a network session of its own and translates the
 * results into ForecastSource's terms. A snapshot is passed on as it is; anything else becomes a
 * Failure with the client's description and one of a few kinds. m_pending remembers the latest
 * request so that cancel() and the destructor can end it.
 */
#include "Tarvo/App/MetNorwaySource.h"

#include "Tarvo/Weather/ForecastRequest.h"
#include "Tarvo/Weather/MetNorwayClient.h"

#include "core/Clock.h"

#include <QNetworkAccessManager>

MetNorwaySource::MetNorwaySource(const Clock& clock, const QUrl& serviceBase)
    : m_session(std::make_unique<QNetworkAccessManager>())
{
    MetNorwayClient::enableHttpCache(*m_session);
    // The client works on the session by reference; m_session is declared first and so is
    // destroyed after it.
    m_client = std::make_unique<MetNorwayClient>(
        *m_session, clock, serviceBase.isEmpty() ? MetNorwayClient::defaultServiceBase() : serviceBase);
}

MetNorwaySource::~MetNorwaySource()
{
    // Done here, while the client and the session still exist.
    cancel();
}

void MetNorwaySource::setTimeouts(int transferMs, int totalMs)
{
    m_client->setTransferTimeout(transferMs);
    m_client->setTotalTimeout(totalMs);
}

void MetNorwaySource::forecast(double latitude, double longitude, const QString& cityName, Callback done)
{
    m_pending = m_client->forecast(latitude, longitude, cityName, &m_context,
                                   [done = std::move(done)](const ForecastResult& result) {
                                       if (result.snapshot) {
                                           done(Result{result.snapshot, {}});
                                           return;
                                       }
                                       // Several client errors share one kind: too many redirects
                                       // count as badStatus, a failed unpacking as badData, too
                                       // slow a transfer as timedOut. Errors not listed end as
                                       // offline.
                                       Failure failure;
                                       failure.message = result.errorDescription();
                                       // Tested before the missing error, or a cancelled result
                                       // without an error would be taken for badData.
                                       if (result.isCancelled())
                                           failure.kind = Failure::cancelled;
                                       else if (!result.error)
                                           failure.kind = Failure::badData;
                                       else if (result.error->value() == WeatherError::badStatus
                                                || result.error->value() == WeatherError::tooManyRedirects)
                                           failure.kind = Failure::badStatus;
                                       else if (result.error->value() == WeatherError::unpackFailed
                                                || result.error->value() == WeatherError::badAnswer)
                                           failure.kind = Failure::badData;
                                       else if (result.error->value() == WeatherError::timedOut
                                                || result.error->value() == WeatherError::tooSlow)
                                           failure.kind = Failure::timedOut;
                                       else if (result.error->value() == WeatherError::noData)
                                           failure.kind = Failure::noData;
                                       else
                                           failure.kind = Failure::offline;
                                       done(Result{std::nullopt, failure});
                                   });
}

void MetNorwaySource::cancel()
{
    // The QPointer is null once the request has been deleted, so a late cancel() does nothing.
    if (m_pending)
        m_pending->cancel();
    m_pending.clear();
}
