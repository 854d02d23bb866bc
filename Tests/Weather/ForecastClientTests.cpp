// The forecast request against a local server: what is sent, how statuses,
// transfer failures, cancellation and the HTTP cache come back.
#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Weather/MetNorwayClient.h"
#include "support/FakeClock.h"
#include "support/LocalHttpServer.h"
#include "support/CaughtWarnings.h"
#include "support/Patience.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <clocale>

namespace {

const QString forecastPath = QStringLiteral("/weatherapi/locationforecast/2.0/compact");

QByteArray fixture()
{
    QFile file(QStringLiteral(TARVO_TEST_SOURCE_DIR "/Tests/Weather/fixtures/compact-oslo.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QUrl baseOf(const LocalHttpServer& server)
{
    QUrl base = server.url(QStringLiteral("/"));
    base.setPath(QString());
    return base;
}

class ForecastClient : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Runs one request to its answer (the test server answers at once; the
    // wait only bounds a broken test).
    std::optional<ForecastResult> fetch(MetNorwayClient& client, double latitude = 59.91, double longitude = 10.75)
    {
        std::optional<ForecastResult> result;
        int calls = 0;
        // An event loop that runs without pause: QTest::qWaitFor sleeps
        // between rounds, and the server in this thread sends one piece of
        // a large answer per round.
        QEventLoop loop;
        client.forecast(latitude, longitude, QStringLiteral("Oslo"), &context, [&](const ForecastResult& r) {
            result = r;
            ++calls;
            loop.quit();
        });
        QTimer::singleShot(generousWaitMs, &loop, &QEventLoop::quit);
        if (calls == 0)
            loop.exec();
        EXPECT_GT(calls, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        return result;
    }

    LocalHttpServer server;
    QNetworkAccessManager session;
    FakeClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC)};
    QObject context;
};

} // namespace

TEST_F(ForecastClient, SendsTheCompactRequestWithLocaleFreeCoordinates)
{
    // Comma-decimal locales must not leak into the query.
    // German for the length of this test, also when an assertion ends it.
    struct GermanNumbers
    {
        const QLocale previous;
        GermanNumbers()
        {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        }
        ~GermanNumbers()
        {
            QLocale::setDefault(previous);
            std::setlocale(LC_NUMERIC, "C");
        }
    } german;

    server.setJson(forecastPath, fixture());
    MetNorwayClient client(session, clock, baseOf(server));
    const auto oslo = fetch(client, 59.91, 10.75);
    const auto sydney = fetch(client, -33.87, 151.21);
    const auto rounding = fetch(client, 0.00004, -0.00006);

    ASSERT_TRUE(oslo && oslo->succeeded());
    ASSERT_EQ(server.requests().size(), 3);
    const LocalHttpServer::Request first = server.requests()[0];
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.target, forecastPath.toLatin1() + "?lat=59.9100&lon=10.7500");
    EXPECT_EQ(first.headers.value("user-agent"), AppConfig::userAgent().toUtf8());
    EXPECT_EQ(first.headers.value("accept"), "application/json");
    EXPECT_EQ(server.requests()[1].target, forecastPath.toLatin1() + "?lat=-33.8700&lon=151.2100");
    EXPECT_EQ(server.requests()[2].target, forecastPath.toLatin1() + "?lat=0.0000&lon=-0.0001");

    EXPECT_EQ(oslo->snapshot->latitude, 59.91);
    EXPECT_EQ(oslo->snapshot->cityName, QStringLiteral("Oslo"));
    EXPECT_EQ(oslo->snapshot->hourly.size(), 6);
}

TEST_F(ForecastClient, TheAnswerIsDecodedOffTheGuiThread)
{
    // Every thread of the pool is held, so a decode on the pool waits and
    // the answer cannot come until they are let go; decoded on this thread it
    // would come as soon as the body is in.
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore held;
    QSemaphore release;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            held.release();
            release.acquire();
        });
    ASSERT_TRUE(held.tryAcquire(threads, generousWaitMs));

    server.setJson(forecastPath, fixture());
    MetNorwayClient client(session, clock, baseOf(server));
    std::optional<ForecastResult> result;
    // The whole body is in once the session says the reply finished, after
    // the request has handled it: decoded here, the answer would be in too.
    bool bodyIn = false;
    QObject::connect(&session, &QNetworkAccessManager::finished, &context, [&] { bodyIn = true; });
    client.forecast(59.91, 10.75, QStringLiteral("Oslo"), &context, [&](const ForecastResult& r) { result = r; });
    const bool asked = QTest::qWaitFor([&] { return bodyIn; }, generousWaitMs);
    QCoreApplication::processEvents();
    const bool answeredWhileThePoolWasHeld = result.has_value();
    release.release(threads);
    pool->waitForDone(generousWaitMs);

    ASSERT_TRUE(asked);
    EXPECT_FALSE(answeredWhileThePoolWasHeld);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, generousWaitMs));
    ASSERT_TRUE(result->succeeded());
    EXPECT_EQ(result->snapshot->hourly.size(), 6);
}

TEST_F(ForecastClient, DefaultServiceIsMetNorwayOverHttps)
{
    MetNorwayClient client(session, clock);
    EXPECT_EQ(client.forecastUrl(59.91, 10.75).toString(),
              QStringLiteral("https://api.met.no/weatherapi/locationforecast/2.0/compact?lat=59.9100&lon=10.7500"));
    EXPECT_EQ(client.request(1, 2).transferTimeout(), 20000);
}

TEST_F(ForecastClient, StatusesOutside2xxAreBadStatus)
{
    struct Case
    {
        int status;
        bool ok;
    };
    const Case cases[] = {{200, true}, {203, true}, {299, true}, {300, false},
                          {404, false}, {429, false}, {500, false}, {503, false}};
    MetNorwayClient client(session, clock, baseOf(server));
    for (const Case& c : cases) {
        server.setJson(forecastPath, fixture(), c.status);
        const auto result = fetch(client);
        ASSERT_TRUE(result) << c.status;
        EXPECT_EQ(result->succeeded(), c.ok) << c.status;
        if (!c.ok) {
            ASSERT_TRUE(result->error) << c.status;
            EXPECT_EQ(*result->error, WeatherError::badStatusCode(c.status));
            EXPECT_EQ(result->errorDescription(),
                      QStringLiteral("The weather service returned %1.").arg(c.status));
        }
    }

    // No content: an empty body does not decode.
    LocalHttpServer::Response noContent;
    noContent.status = 204;
    server.setRoute(forecastPath, noContent);
    const auto empty = fetch(client);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->decodingFailure.has_value());

    // A body that is not JSON at all, with a good status.
    server.setJson(forecastPath, "<html>maintenance</html>");
    const auto html = fetch(client);
    ASSERT_TRUE(html);
    EXPECT_TRUE(html->decodingFailure.has_value());
}

TEST_F(ForecastClient, RedirectsAreFollowedLikeAnyClient)
{
    server.setRedirect(forecastPath, server.url(QStringLiteral("/moved")), 302);
    server.setJson(QStringLiteral("/moved"), fixture());
    MetNorwayClient client(session, clock, baseOf(server));
    const auto result = fetch(client);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->succeeded());
    EXPECT_EQ(server.hits(QStringLiteral("/moved")), 1);
}

// What went wrong is what the user reads: a redirect without end is not the
// status of its last step, and an answer that cannot be unpacked (a
// compression bomb) is no lost connection.
TEST_F(ForecastClient, RedirectLoopsAndAnswersThatCannotBeUnpackedSaySo)
{
    server.setRedirect(forecastPath, server.url(QStringLiteral("/round")), 302);
    server.setRedirect(QStringLiteral("/round"), server.url(forecastPath), 302);
    MetNorwayClient client(session, clock, baseOf(server));
    const auto loop = fetch(client);
    ASSERT_TRUE(loop && loop->error);
    EXPECT_EQ(*loop->error, WeatherError::tooManyRedirects);
    EXPECT_EQ(loop->errorDescription(),
              QStringLiteral("The weather service sent Tarvo from one address to another without end."));

    // 64 MB of zeros, some 60 KB as sent.
    LocalHttpServer::Response bomb;
    bomb.body = qCompress(QByteArray(64 * 1024 * 1024, '0'), 9).mid(4);
    bomb.addHeader("Content-Encoding", "deflate");
    bomb.addHeader("Content-Type", "application/json");
    server.setRoute(forecastPath, bomb);
    const auto unpacked = fetch(client);
    ASSERT_TRUE(unpacked);
    EXPECT_FALSE(unpacked->succeeded());
    EXPECT_NE(unpacked->errorDescription(), WeatherError(WeatherError::offline).errorDescription());
    EXPECT_FALSE(unpacked->errorDescription().isEmpty());
}

// Each way of failing is named for what it is: "No connection" only when the
// service cannot be reached at all.
TEST_F(ForecastClient, TransferFailuresSayWhatHappened)
{
    // Nobody listening: a closed port.
    QUrl closed = baseOf(server);
    server.close();
    MetNorwayClient nowhere(session, clock, closed);
    const auto refused = fetch(nowhere);
    ASSERT_TRUE(refused && refused->error);
    EXPECT_EQ(*refused->error, WeatherError::offline);
    EXPECT_EQ(refused->errorDescription(), QStringLiteral("No connection. Try again later."));

    // Listeners of their own: one that takes the request and never says a
    // word, one that answers with bytes that are no HTTP at all.
    QTcpServer silent;
    QTcpServer garbage;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(garbage.listen(QHostAddress::LocalHost));
    LocalHttpServer::answerRaw(garbage, "\x16\x03\x01 SSH-2.0-not-a-web-server\r\n\r\n{\"properties\":{}}");

    // A server that answers the head and then falls silent.
    LocalHttpServer slow;
    ASSERT_TRUE(slow.start());
    LocalHttpServer::Response stalled;
    stalled.body = fixture().left(100);
    stalled.contentLength = 5000;
    stalled.stall = true;
    slow.setRoute(forecastPath, stalled);

    const struct
    {
        const char* name;
        QUrl base;
        WeatherError error;
        QString description;
    } cases[] = {
        {"never answers", LocalHttpServer::baseUrl(silent), WeatherError::timedOut,
         QStringLiteral("The weather service did not answer in time.")},
        {"falls silent after the head", baseOf(slow), WeatherError::timedOut,
         QStringLiteral("The weather service did not answer in time.")},
        {"answers garbage", LocalHttpServer::baseUrl(garbage), WeatherError::badAnswer,
         QStringLiteral("The weather service's answer was not a valid HTTP answer.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetNorwayClient client(session, clock, c.base);
        client.setTransferTimeout(150); // the idle time-out, shortened for the test
        client.setTotalTimeout(generousWaitMs);
        const auto result = fetch(client);
        ASSERT_TRUE(result && result->error);
        EXPECT_EQ(*result->error, c.error);
        EXPECT_EQ(result->errorDescription(), c.description);
    }
}

// Qt's HTTP cache hands back an old answer in place of any 5xx, with the old
// answer's 200 and the server's status lost. The status is what the user
// must read; a fresh answer still comes from the cache and a stale one is
// still revalidated.
TEST_F(ForecastClient, AServerErrorIsNamedEvenWithAnOldAnswerInTheCache)
{
    QTemporaryDir cacheDir;
    ASSERT_TRUE(cacheDir.isValid());
    MetNorwayClient::enableHttpCache(session, cacheDir.path());
    MetNorwayClient client(session, clock, baseOf(server));

    const QByteArray lastModified = QDateTime::currentDateTimeUtc()
                                        .addSecs(-600)
                                        .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                        .toLatin1();
    LocalHttpServer::Response stale;
    stale.addHeader("Content-Type", "application/json");
    stale.addHeader("Expires", lastModified);
    stale.addHeader("Last-Modified", lastModified);
    stale.body = fixture();
    for (const int status : {500, 502, 503, 504}) {
        SCOPED_TRACE(status);
        server.setRoute(forecastPath, stale);
        const auto good = fetch(client);
        ASSERT_TRUE(good && good->succeeded());

        LocalHttpServer::Response failing;
        failing.status = status;
        server.setRoute(forecastPath, failing);
        const auto failed = fetch(client);
        ASSERT_TRUE(failed && failed->error);
        EXPECT_EQ(*failed->error, WeatherError::badStatusCode(status));
        EXPECT_EQ(failed->errorDescription(), QStringLiteral("The weather service returned %1.").arg(status));
    }

    // A stale answer revalidated by a 304 that makes it fresh again is then
    // served without the network, as before.
    server.setRoute(forecastPath, stale);
    ASSERT_TRUE(fetch(client)->succeeded());
    LocalHttpServer::Response notModified;
    notModified.status = 304;
    notModified.announceLength = false;
    notModified.addHeader("Expires", QDateTime::currentDateTimeUtc()
                                         .addSecs(3600)
                                         .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                         .toLatin1());
    server.setRoute(forecastPath, notModified);
    server.clearRequests();
    const auto revalidated = fetch(client);
    ASSERT_TRUE(revalidated && revalidated->succeeded());
    EXPECT_EQ(server.requests().size(), 1);
    const auto fresh = fetch(client);
    ASSERT_TRUE(fresh && fresh->succeeded());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ForecastClient, AnswersAboveTheCapAreNotRead)
{
    constexpr qint64 cap = MetNorwayClient::maximumAnswerBytes;
    const struct
    {
        const char* name;
        qint64 bytes; // negative: without end
        bool announced;
        bool tooLarge;
    } cases[] = {
        {"at the cap", cap, true, false},
        {"one byte over, announced", cap + 1, true, true},
        {"one byte over, not announced", cap + 1, false, true},
        {"without end", -1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Response big;
        big.streamBytes = c.bytes;
        big.announceLength = c.announced;
        server.setRoute(forecastPath, big);
        MetNorwayClient client(session, clock, baseOf(server));
        const auto result = fetch(client);
        ASSERT_TRUE(result && result->decodingFailure);
        EXPECT_EQ(result->decodingFailure->contains(QStringLiteral("larger than")), c.tooLarge)
            << result->decodingFailure->toStdString();
    }
}

TEST_F(ForecastClient, AnswersCutAtTheCapOrCancelledEndWithoutUpsettingTheReply)
{
    CaughtWarnings warnings(CaughtWarnings::aboutNetworkReplies);
    constexpr qint64 cap = MetNorwayClient::maximumAnswerBytes;
    const QByteArray over(cap + 1, 'o');
    QByteArray chunked;
    for (qsizetype at = 0; at < over.size(); at += 64 * 1024) {
        const QByteArray part = over.mid(at, 64 * 1024);
        chunked += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    chunked += "0\r\n\r\n";
    const struct
    {
        const char* name;
        int status;
        QByteArray body;
        bool announced;
        bool chunkedFraming;
        qint64 streamed; // sent in pieces after the body; -1 without end
    } cases[] = {
        {"200, one byte over, announced", 200, over, true, false, 0},
        {"200, one byte over, not announced", 200, over, false, false, 0},
        {"200, one byte over, chunked", 200, chunked, false, true, 0},
        {"200, one byte over in pieces, announced", 200, {}, true, false, cap + 1},
        {"200, one byte over in pieces, not announced", 200, {}, false, false, cap + 1},
        {"200, without end", 200, {}, false, false, -1},
        {"503, one byte over, announced", 503, over, true, false, 0},
        {"503, one byte over, chunked", 503, chunked, false, true, 0},
        {"503, without end", 503, {}, false, false, -1},
    };
    MetNorwayClient client(session, clock, baseOf(server));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Response big;
        big.status = c.status;
        big.body = c.body;
        big.announceLength = c.announced;
        big.streamBytes = c.streamed;
        if (c.chunkedFraming)
            big.addHeader("Transfer-Encoding", "chunked");
        server.setRoute(forecastPath, big);
        // Where the cap strikes differs from round to round.
        for (int round = 0; round < 3; ++round) {
            const auto result = fetch(client);
            ASSERT_TRUE(result);
            EXPECT_FALSE(result->succeeded());
        }
    }

    // Cancelled while a refusal is on its way.
    LocalHttpServer::Response refused;
    refused.status = 503;
    refused.body = over;
    server.setRoute(forecastPath, refused);
    for (const bool answered : {false, true, true}) {
        server.clearRequests();
        int calls = 0;
        QPointer<ForecastRequest> request = client.forecast(59.91, 10.75, QStringLiteral("Oslo"), &context,
                                                            [&](const ForecastResult&) { ++calls; });
        ASSERT_TRUE(request);
        // Before the request left, or once the server has sent its refusal.
        if (answered) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty() || !request; }, generousWaitMs));
        }
        if (request)
            request->cancel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, generousWaitMs));
    }

    // A last good answer: whatever the network thread still had to say about
    // the earlier replies has been said by then.
    server.setJson(forecastPath, fixture());
    const auto good = fetch(client);
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->succeeded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

// Qt's network thread reports on a reply through queued calls. Here the
// answer is read whole, server hang-up included, before the main thread
// looks at any of it: when the cap strikes at the head, the report of the
// broken transfer is already queued behind it, and must not become a second
// error on the reply.
TEST_F(ForecastClient, AReportAlreadyQueuedWhenTheCapStrikesIsNoSecondError)
{
    CaughtWarnings warnings(CaughtWarnings::aboutNetworkReplies);
    const QByteArray rest =
        "Content-Length: " + QByteArray::number(MetNorwayClient::maximumAnswerBytes + 1) + "\r\n\r\nshort";
    for (const char* status : {"200 OK", "503 Service Unavailable"}) {
        SCOPED_TRACE(status);
        // Some rounds: when the network thread reports the broken transfer
        // relative to the client's hang-up differs from run to run.
        for (int round = 0; round < 5; ++round) {
            // A listener of its own, so that nothing Qt still does about an
            // earlier round reaches this one.
            QTcpServer whole;
            ASSERT_TRUE(whole.listen(QHostAddress::LocalHost));
            QUrl base;
            base.setScheme(QStringLiteral("http"));
            base.setHost(QStringLiteral("127.0.0.1"));
            base.setPort(whole.serverPort());
            MetNorwayClient client(session, clock, base);
            client.setTotalTimeout(generousWaitMs);
            std::optional<ForecastResult> result;
            client.forecast(59.91, 10.75, QStringLiteral("Oslo"), &context,
                            [&](const ForecastResult& r) { result = r; });
            // Lets the request leave; the answer is then served while this
            // thread handles nothing.
            QCoreApplication::sendPostedEvents();
            const QByteArray answer = QByteArray("HTTP/1.1 ") + status + "\r\n" + rest;
            ASSERT_TRUE(LocalHttpServer::serveInOneGo(whole, answer, generousWaitMs));
            ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, generousWaitMs));
            ASSERT_TRUE(result->decodingFailure);
            EXPECT_TRUE(result->decodingFailure->contains(QStringLiteral("larger than")));
        }
    }
    // Whatever was queued for the cut replies comes before a later answer.
    server.setJson(forecastPath, fixture());
    MetNorwayClient local(session, clock, baseOf(server));
    const auto good = fetch(local);
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->succeeded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

TEST_F(ForecastClient, ATricklingAnswerEndsAtTheWholeTransferLimit)
{
    // Never idle for long, never finished.
    LocalHttpServer::Response trickle;
    trickle.body = fixture().left(100);
    trickle.contentLength = 5000;
    trickle.trickleMs = 20;
    server.setRoute(forecastPath, trickle);
    MetNorwayClient client(session, clock, baseOf(server));
    client.setTotalTimeout(300); // shortened for the test; the idle time-out never strikes
    const auto result = fetch(client);
    ASSERT_TRUE(result && result->error);
    EXPECT_EQ(*result->error, WeatherError::tooSlow);
    EXPECT_EQ(result->errorDescription(),
              QStringLiteral("The weather service's answer came too slowly to finish in time."));
}

TEST_F(ForecastClient, CancellingIsNotAFailure)
{
    LocalHttpServer::Response stalled;
    stalled.stall = true;
    stalled.contentLength = 5000;
    server.setRoute(forecastPath, stalled);
    MetNorwayClient client(session, clock, baseOf(server));

    std::optional<ForecastResult> result;
    int calls = 0;
    QPointer<ForecastRequest> request =
        client.forecast(1, 2, QStringLiteral("X"), &context, [&](const ForecastResult& r) {
            result = r;
            ++calls;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, generousWaitMs));
    request->cancel();
    EXPECT_EQ(calls, 0); // never from inside cancel()
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, generousWaitMs));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isCancelled());
    EXPECT_FALSE(result->error);
    EXPECT_TRUE(result->errorDescription().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return request.isNull(); }, generousWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(ForecastClient, NoAnswerOnceTheCallerIsGone)
{
    LocalHttpServer::Response stalled;
    stalled.stall = true;
    stalled.contentLength = 5000;
    server.setRoute(forecastPath, stalled);
    MetNorwayClient client(session, clock, baseOf(server));

    int calls = 0;
    auto* caller = new QObject;
    QPointer<ForecastRequest> request =
        client.forecast(1, 2, QStringLiteral("X"), caller, [&](const ForecastResult&) { ++calls; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, generousWaitMs));
    delete caller;
    EXPECT_TRUE(QTest::qWaitFor([&] { return request.isNull() && server.openConnections() == 0; }, generousWaitMs));
    EXPECT_EQ(calls, 0);
}

TEST_F(ForecastClient, FreshCachedAnswerIsServedWithoutTheNetwork)
{
    QTemporaryDir cacheDir;
    ASSERT_TRUE(cacheDir.isValid());
    MetNorwayClient::enableHttpCache(session, cacheDir.path());

    LocalHttpServer::Response fresh;
    fresh.addHeader("Content-Type", "application/json");
    fresh.addHeader("Cache-Control", "max-age=3600");
    fresh.addHeader("Last-Modified", QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::RFC2822Date).toLatin1());
    fresh.body = fixture();
    server.setRoute(forecastPath, fresh);

    MetNorwayClient client(session, clock, baseOf(server));
    const auto first = fetch(client);
    const auto second = fetch(client);
    ASSERT_TRUE(first && first->succeeded());
    ASSERT_TRUE(second && second->succeeded());
    EXPECT_EQ(server.hits(forecastPath), 1);
    EXPECT_EQ(second->snapshot->hourly, first->snapshot->hourly);
}

TEST_F(ForecastClient, StaleCachedAnswerIsRevalidated)
{
    QTemporaryDir cacheDir;
    ASSERT_TRUE(cacheDir.isValid());
    MetNorwayClient::enableHttpCache(session, cacheDir.path());

    const QByteArray lastModified =
        QDateTime::currentDateTimeUtc().addSecs(-600).toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
    LocalHttpServer::Response stale;
    stale.addHeader("Content-Type", "application/json");
    stale.addHeader("Expires", lastModified);
    stale.addHeader("Last-Modified", lastModified);
    stale.body = fixture();
    server.setRoute(forecastPath, stale);

    MetNorwayClient client(session, clock, baseOf(server));
    const auto first = fetch(client);
    ASSERT_TRUE(first && first->succeeded());

    LocalHttpServer::Response notModified;
    notModified.status = 304;
    notModified.announceLength = false;
    notModified.addHeader("Expires", lastModified);
    notModified.addHeader("Last-Modified", lastModified);
    server.setRoute(forecastPath, notModified);

    const auto second = fetch(client);
    ASSERT_EQ(server.hits(forecastPath), 2);
    EXPECT_EQ(server.requests()[1].headers.value("if-modified-since"), lastModified);
    ASSERT_TRUE(second && second->succeeded()) << second->errorDescription().toStdString();
    EXPECT_EQ(second->snapshot->hourly, first->snapshot->hourly);
}
