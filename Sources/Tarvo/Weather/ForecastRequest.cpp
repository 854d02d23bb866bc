#include "Tarvo/Weather/ForecastRequest.h"

#include "Tarvo/Weather/MetNorwayClient.h"

#include <QNetworkReply>

ForecastRequest::ForecastRequest(QNetworkReply* reply, Place place, const Clock& clock, QObject* context,
                                 Callback done)
    : m_reply(reply)
    , m_place(std::move(place))
    , m_clock(clock)
    , m_context(context)
    , m_done(std::move(done))
{
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::finished, this, &ForecastRequest::onFinished);
    if (context) {
        // Nobody left to answer: stop the transfer and go.
        connect(context, &QObject::destroyed, this, [this] {
            m_answered = true;
            m_reply->disconnect(this);
            m_reply->abort();
            deleteLater();
        });
    }
}

ForecastRequest::~ForecastRequest() = default;

void ForecastRequest::cancel()
{
    if (m_answered)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    QMetaObject::invokeMethod(
        this, [this] { answer(ForecastResult::cancellation()); }, Qt::QueuedConnection);
}

void ForecastRequest::onFinished()
{
    const QVariant statusAttribute = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports 4xx and 5xx answers as reply errors too, so the status is
    // read first: only a reply without any status failed in transfer.
    if (!statusAttribute.isValid()) {
        answer(m_reply->error() != QNetworkReply::NoError ? ForecastResult::failure(WeatherError::offline)
                                                          : ForecastResult::failure(WeatherError::noData));
        return;
    }
    const int status = statusAttribute.toInt();
    if (status < 200 || status > 299) {
        answer(ForecastResult::failure(WeatherError::badStatusCode(status)));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        // A good status, then the body broke off or timed out.
        answer(ForecastResult::failure(WeatherError::offline));
        return;
    }
    answer(MetNorwayClient::snapshot(m_reply->readAll(), m_place, m_clock));
}

void ForecastRequest::answer(const ForecastResult& result)
{
    if (m_answered)
        return;
    m_answered = true;
    Callback done = std::move(m_done);
    const QPointer<QObject> context = m_context;
    deleteLater();
    if (context && done)
        done(result);
}
