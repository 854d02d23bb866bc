#pragma once

#include "Tarvo/App/ForecastSource.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class Clock;
class ForecastRequest;
class MetNorwayClient;
class QNetworkAccessManager;

// The MET Norway forecast as the weather refresh asks for it; a cancelled
// request aborts its transfer.
class MetNorwaySource final : public ForecastSource
{
public:
    // serviceBase empty: the MET Norway service itself.
    // `clock` dates the forecasts.
    explicit MetNorwaySource(const Clock& clock, const QUrl& serviceBase = {});
    ~MetNorwaySource() override;

    // The request's idle and whole-transfer time-outs (MetNorwayClient's by
    // default); shorter ones for tests.
    void setTimeouts(int transferMs, int totalMs);

    void forecast(double latitude, double longitude, const QString& cityName, Callback done) override;
    void cancel() override;

private:
    QObject m_context;
    std::unique_ptr<QNetworkAccessManager> m_session;
    std::unique_ptr<MetNorwayClient> m_client;
    QPointer<ForecastRequest> m_pending;
};
