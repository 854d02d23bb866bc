#pragma once

#include "Tarvo/Weather/ForecastResult.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <functional>

class Clock;
class QTimer;

// One forecast request in flight. It deletes itself once it has answered;
// hold it in a QPointer to cancel it.
class ForecastRequest : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(const ForecastResult&)>;

    struct Place
    {
        double latitude;
        double longitude;
        QString cityName;
    };

    struct Limits
    {
        // Largest body read; one byte more (or announced) ends the transfer.
        qint64 maximumBytes;
        // The whole transfer, however steadily bytes arrive.
        int totalTimeoutMs;
    };

    // Takes the reply; done is called once, on the main thread, and not at
    // all if context goes away first (the transfer is then aborted). The
    // body is decoded on a worker thread.
    ForecastRequest(QNetworkReply* reply, Place place, const Clock& clock, QObject* context, Callback done,
                    Limits limits);
    ~ForecastRequest() override;

    // Aborts the transfer. The callback then gets a cancelled result, from
    // the event loop rather than from inside this call.
    void cancel();

private:
    void onFinished();
    // What a reply that ended without any HTTP status says went wrong.
    static WeatherError transferFailure(QNetworkReply::NetworkError error, bool timedOut);
    void checkSize(qint64 announcedOrReceived);
    void stop(const ForecastResult& result);
    void dropReply();
    void answer(const ForecastResult& result);

    QNetworkReply* m_reply;
    Place m_place;
    const Clock& m_clock;
    QPointer<QObject> m_context;
    Callback m_done;
    Limits m_limits;
    QTimer* m_total;
    bool m_answered = false;
};
