#include "Tarvo/Weather/ForecastRequest.h"

#include "Tarvo/Weather/MetNorwayClient.h"

#include "core/LogCategories.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

ForecastRequest::ForecastRequest(QNetworkReply* reply, Place place, const Clock& clock, QObject* context,
                                 Callback done, Limits limits)
    : m_reply(reply)
    , m_place(std::move(place))
    , m_clock(clock)
    , m_context(context)
    , m_done(std::move(done))
    , m_limits(limits)
    , m_total(new QTimer(this))
{
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::finished, this, &ForecastRequest::onFinished);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(length.toLongLong());
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) { checkSize(received); });
    m_total->setSingleShot(true);
    connect(m_total, &QTimer::timeout, this, [this] { stop(ForecastResult::failure(WeatherError::tooSlow)); });
    m_total->start(m_limits.totalTimeoutMs);
    if (context) {
        // Nobody left to answer: stop the transfer and go.
        connect(context, &QObject::destroyed, this, [this] {
            m_answered = true;
            dropReply();
            deleteLater();
        });
    }
}

ForecastRequest::~ForecastRequest() = default;

void ForecastRequest::cancel()
{
    if (m_answered)
        return;
    m_total->stop();
    dropReply();
    QMetaObject::invokeMethod(
        this, [this] { answer(ForecastResult::cancellation()); }, Qt::QueuedConnection);
}

void ForecastRequest::onFinished()
{
    // The status of a redirect loop is that of its last redirect, which says
    // nothing of what went wrong.
    if (m_reply->error() == QNetworkReply::TooManyRedirectsError) {
        answer(ForecastResult::failure(WeatherError::tooManyRedirects));
        return;
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    // Only the transfer's idle time-out aborts the reply from inside Qt; a
    // cancel or a caller gone stops listening first.
    const bool timedOut = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
    const QVariant statusAttribute = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports 4xx and 5xx answers as reply errors too, so the status is
    // read first: only a reply without any status failed in transfer.
    if (!statusAttribute.isValid()) {
        answer(ForecastResult::failure(transferFailure(error, timedOut)));
        return;
    }
    const int status = statusAttribute.toInt();
    if (status < 200 || status > 299) {
        answer(ForecastResult::failure(WeatherError::badStatusCode(status)));
        return;
    }
    if (m_reply->error() == QNetworkReply::UnknownContentError) {
        // A good status, but the body's encoding could not be undone: Qt
        // stops unpacking an answer that grows without measure.
        answer(ForecastResult::failure(WeatherError::unpackFailed));
        return;
    }
    if (error != QNetworkReply::NoError) {
        // A good status, then the body went quiet or broke off.
        answer(ForecastResult::failure(timedOut ? WeatherError::timedOut : WeatherError::offline));
        return;
    }
    const QByteArray body = m_reply->readAll();
    if (body.size() > m_limits.maximumBytes) {
        checkSize(body.size());
        return;
    }
    // Decoded off the main thread; the snapshot (which reads the clock) is
    // made back here. A request gone meanwhile takes its watcher along.
    using Decoded = std::shared_ptr<const MetNorwayClient::DecodedAnswer>;
    auto* watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher] {
        answer(MetNorwayClient::snapshot(*watcher->result(), m_place, m_clock));
    });
    watcher->setFuture(QtConcurrent::run([body] { return MetNorwayClient::decode(body); }));
}

WeatherError ForecastRequest::transferFailure(QNetworkReply::NetworkError error, bool timedOut)
{
    if (timedOut)
        return WeatherError::timedOut;
    switch (error) {
    case QNetworkReply::NoError:
        return WeatherError::noData;
    // The service was reached, but what came back is no HTTP answer: Qt
    // hangs up on a reply it cannot read, and one that ends before its
    // status line looks the same.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure:
        return WeatherError::badAnswer;
    default:
        return WeatherError::offline;
    }
}

void ForecastRequest::checkSize(qint64 announcedOrReceived)
{
    if (announcedOrReceived <= m_limits.maximumBytes)
        return;
    stop(ForecastResult::undecodable(QStringLiteral("the answer is larger than %1 bytes").arg(m_limits.maximumBytes)));
}

void ForecastRequest::stop(const ForecastResult& result)
{
    if (m_answered)
        return;
    dropReply();
    answer(result);
}

void ForecastRequest::dropReply()
{
    // Qt's network thread reports on a reply through queued calls, and a
    // report already on its way when the reply is aborted (a 4xx or 5xx
    // answer is an error to Qt, and so is a server hanging up early) would
    // land on a reply that already carries its cancellation: Qt complains
    // ("…must only be called once"). So a running reply is aborted at once
    // (the network thread hangs up), then everything still queued for it is
    // dropped and it is deleted before anything queued later can reach it. A
    // reply Qt has already failed is not aborted again. The delete waits
    // until we are out of the reply's signals; the reply moves to its
    // manager, so that it goes with the manager if that goes first.
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isFinished())
        return; // goes with this request
    if (reply->error() == QNetworkReply::NoError)
        reply->abort();
    QNetworkAccessManager* manager = reply->manager();
    reply->setParent(manager);
    QMetaObject::invokeMethod(
        manager, [reply = QPointer<QNetworkReply>(reply)] { delete reply.data(); }, Qt::QueuedConnection);
    QCoreApplication::removePostedEvents(reply, QEvent::MetaCall);
}

void ForecastRequest::answer(const ForecastResult& result)
{
    if (m_answered)
        return;
    m_answered = true;
    m_total->stop();
    if (result.decodingFailure)
        qCWarning(lcWeather).noquote() << "Forecast answer not read:" << *result.decodingFailure;
    else if (result.error)
        qCWarning(lcWeather).noquote() << "Forecast request failed:" << result.errorDescription();
    Callback done = std::move(m_done);
    const QPointer<QObject> context = m_context;
    deleteLater();
    if (context && done)
        done(result);
}
