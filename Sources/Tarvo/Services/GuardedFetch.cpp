#include "Tarvo/Services/GuardedFetch.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslSocket>
#include <QThreadPool>
#include <QTimer>

namespace {

// Takes every cookie offered and keeps none of them.
class ForgetfulCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One transfer. It finishes exactly once: with a result for the callback or
// silently when the fetcher goes away.
class FetchJob final : public QObject
{
public:
    FetchJob(QNetworkReply* reply, GuardedFetch::Options options, GuardedFetch::Callback done,
             std::function<void()> onEnd, QObject* parent)
        : QObject(parent)
        , m_reply(reply)
        , m_options(std::move(options))
        , m_done(std::move(done))
        , m_onEnd(std::move(onEnd))
    {
        // Buffer little more than the cap: an endless body stalls in the
        // kernel instead of in our memory.
        m_reply->setReadBufferSize(qBound<qint64>(qint64(4096), m_options.limit + 1, 64 * 1024ll));
        connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& target) { onRedirect(target); });
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onHead(); });
        connect(m_reply, &QIODevice::readyRead, this, [this] { onBody(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        m_total.setSingleShot(true);
        connect(&m_total, &QTimer::timeout, this, [this] { fail(GuardedFetch::Failure::Transport); });
        m_total.start(m_options.totalTimeoutMs);
    }

    ~FetchJob() override
    {
        if (m_reply)
            release(m_reply);
    }

private:
    // Lets the reply go, stopping a transfer still running. Qt's network
    // thread reports on a reply through queued calls, and a report already
    // on its way when the reply is aborted (a refusal is an error to Qt, and
    // so is a server hanging up early) would land on a reply that already
    // carries its cancellation: Qt complains ("…must only be called once").
    // So a running reply is aborted at once (the network thread hangs up),
    // then everything still queued for it is dropped and it is deleted
    // before anything queued later can reach it. A reply Qt has already
    // failed is not aborted again. The delete waits until we are out of the
    // reply's signals; the manager is its context, so if the manager goes
    // first the reply goes with it.
    void release(QNetworkReply* reply)
    {
        reply->disconnect(this);
        if (reply->isFinished()) {
            reply->deleteLater();
            return;
        }
        if (reply->error() == QNetworkReply::NoError)
            reply->abort();
        QMetaObject::invokeMethod(
            reply->manager(), [reply = QPointer<QNetworkReply>(reply)] { delete reply.data(); },
            Qt::QueuedConnection);
        QCoreApplication::removePostedEvents(reply, QEvent::MetaCall);
    }

    bool accept(const QUrl& url) const { return m_options.acceptAddress && m_options.acceptAddress(url); }

    void onRedirect(const QUrl& target)
    {
        if (m_ended)
            return;
        const QUrl resolved = m_reply->url().resolved(target);
        if (!accept(resolved)) {
            fail(GuardedFetch::Failure::BadServerResponse);
            return;
        }
        Q_EMIT m_reply->redirectAllowed();
    }

    // The head of the final response: decide before reading any body byte.
    // Returns false when the transfer has ended.
    bool onHead()
    {
        if (m_ended)
            return false;
        if (m_headChecked)
            return true;
        const QVariant statusValue = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusValue.isValid())
            return true; // not yet known; finished() decides
        const int status = statusValue.toInt();
        if (isRedirect(status) && !m_reply->isFinished())
            return true; // a hop being followed
        m_headChecked = true;
        if (!accept(m_reply->url())) {
            fail(GuardedFetch::Failure::BadServerResponse);
            return false;
        }
        m_status = status;
        if (status != 200) {
            GuardedFetch::Result result;
            result.status = status;
            result.finalUrl = m_reply->url();
            finish(result);
            return false;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_options.limit) {
            fail(GuardedFetch::Failure::TooLarge);
            return false;
        }
        return true;
    }

    bool onBody()
    {
        if (!onHead())
            return false;
        if (!m_headChecked)
            return true;
        m_body += m_reply->read(m_options.limit + 1 - m_body.size());
        if (m_body.size() > m_options.limit) {
            fail(GuardedFetch::Failure::TooLarge);
            return false;
        }
        // Anything left over beyond the cap is read on the next signal.
        return true;
    }

    void onFinished()
    {
        if (m_ended)
            return;
        const bool hasStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (!hasStatus) {
            // Qt reports 4xx/5xx as errors too, so only a reply without any
            // status is a transport failure.
            const bool http = m_reply->url().scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive);
            fail(m_reply->error() != QNetworkReply::NoError || !http ? GuardedFetch::Failure::Transport
                                                                      : GuardedFetch::Failure::BadServerResponse);
            return;
        }
        if (!onHead())
            return;
        if (!onBody())
            return;
        while (m_reply->bytesAvailable() > 0) {
            if (!onBody())
                return;
        }
        if (m_reply->error() != QNetworkReply::NoError) {
            fail(GuardedFetch::Failure::Transport); // the body broke off
            return;
        }
        GuardedFetch::Result result;
        result.status = m_status;
        result.body = std::move(m_body);
        result.finalUrl = m_reply->url();
        finish(result);
    }

    void fail(GuardedFetch::Failure failure)
    {
        GuardedFetch::Result result;
        result.failure = failure;
        result.finalUrl = m_reply ? m_reply->url() : QUrl();
        finish(result);
    }

    void finish(const GuardedFetch::Result& result)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_total.stop();
        if (m_reply) {
            release(m_reply);
            m_reply = nullptr;
        }
        // The callback may start another fetch or destroy the fetcher.
        QPointer<FetchJob> self(this);
        auto done = std::move(m_done);
        auto onEnd = std::move(m_onEnd);
        onEnd();
        done(result);
        if (self)
            self->deleteLater();
    }

    QPointer<QNetworkReply> m_reply;
    GuardedFetch::Options m_options;
    GuardedFetch::Callback m_done;
    std::function<void()> m_onEnd;
    QTimer m_total;
    QByteArray m_body;
    int m_status = 0;
    bool m_headChecked = false;
    bool m_ended = false;
};

} // namespace

GuardedFetch::GuardedFetch(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    m_manager->setCookieJar(new ForgetfulCookieJar(m_manager));
    // No cache object: nothing is stored. authenticationRequired and
    // sslErrors are left unconnected on purpose: no credentials are ever
    // sent and no certificate problem is ever waved through.
}

GuardedFetch::~GuardedFetch() = default;

void GuardedFetch::loadTlsAhead()
{
    // Qt guards its TLS set-up with its own locks: a request made on the GUI
    // thread meanwhile waits for this one instead of doing it twice.
    QThreadPool::globalInstance()->start([] {
        if (QSslSocket::supportsSsl())
            QSslConfiguration::defaultConfiguration();
    });
}

void GuardedFetch::get(const QUrl& url, const Options& options, Callback done)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // So that Content-Length measures the body we cap.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(options.transferTimeoutMs);
    if (m_ssl)
        request.setSslConfiguration(*m_ssl);

    if (!options.acceptAddress || !options.acceptAddress(url)) {
        // Refused before any connection is made, but still answered later.
        QTimer::singleShot(0, this, [done = std::move(done), url] {
            Result result;
            result.failure = Failure::BadServerResponse;
            result.finalUrl = url;
            done(result);
        });
        return;
    }

    ++m_inFlight;
    QNetworkReply* reply = m_manager->get(request);
    new FetchJob(reply, options, std::move(done), [this] { --m_inFlight; }, this);
}
