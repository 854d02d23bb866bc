#include "Tarvo/Services/GuardedFetch.h"

#include "Services/Wait.h"
#include "support/LocalHttpServer.h"
#include "support/CaughtWarnings.h"
#include "support/Patience.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Failure = GuardedFetch::Failure;

GuardedFetch::Result fetchNow(GuardedFetch& fetch, const QUrl& url, const GuardedFetch::Options& options)
{
    std::optional<GuardedFetch::Result> result;
    QEventLoop loop;
    fetch.get(url, options, [&](const GuardedFetch::Result& r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(15000, &loop, &QEventLoop::quit); // a hung test fails instead of hanging
    if (!result)
        loop.exec();
    EXPECT_TRUE(result.has_value());
    return result.value_or(GuardedFetch::Result{ Failure::Transport, 0, {}, {} });
}

GuardedFetch::Options localOptions(qint64 limit, const QString& scheme = QStringLiteral("http"))
{
    GuardedFetch::Options options;
    options.limit = limit;
    options.acceptAddress = [scheme](const QUrl& url) {
        return url.scheme() == scheme && url.host() == QLatin1String("127.0.0.1");
    };
    options.totalTimeoutMs = 10000;
    return options;
}

class GuardedFetchTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    LocalHttpServer server;
    GuardedFetch fetch;
};

TEST_F(GuardedFetchTest, BodySizeCapsAreEnforcedWhileReading)
{
    struct Case
    {
        const char* name;
        qint64 bodySize;
        bool announce;
        qint64 announced; // -1: the true size
        qint64 streamed; // filler after the body; -1 endless
        Failure expected;
    };
    const qint64 limit = 8192;
    const Case cases[] = {
        { "exactly the limit, announced", limit, true, -1, 0, Failure::None },
        { "exactly the limit, unannounced", limit, false, -1, 0, Failure::None },
        { "one byte over, unannounced", limit + 1, false, -1, 0, Failure::TooLarge },
        { "announced over the limit", 10, true, limit + 1, 0, Failure::TooLarge },
        { "endless body", 0, false, -1, -1, Failure::TooLarge },
        { "body far larger, in chunks", 0, false, -1, 5 * 1024 * 1024, Failure::TooLarge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Response r;
        r.body = QByteArray(c.bodySize, 'a');
        r.announceLength = c.announce;
        r.contentLength = c.announced;
        r.streamBytes = c.streamed;
        server.setRoute(QStringLiteral("/body"), r);
        const auto result = fetchNow(fetch, server.url(QStringLiteral("/body")), localOptions(limit));
        EXPECT_EQ(result.failure, c.expected);
        if (c.expected == Failure::None) {
            EXPECT_EQ(result.status, 200);
            EXPECT_EQ(result.body.size(), c.bodySize);
        }
    }
    // The endless sender was hung up on, not drained.
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
}

TEST_F(GuardedFetchTest, StatusOtherThan200GivesTheStatusWithoutABody)
{
    for (int status : { 204, 401, 404, 410, 500 }) {
        SCOPED_TRACE(status);
        LocalHttpServer::Response r;
        r.status = status;
        r.body = "not for reading";
        if (status == 401)
            r.addHeader("WWW-Authenticate", "Basic realm=\"x\"");
        server.setRoute(QStringLiteral("/s"), r);
        server.clearRequests();
        const auto result = fetchNow(fetch, server.url(QStringLiteral("/s")), localOptions(100));
        EXPECT_EQ(result.failure, Failure::None);
        EXPECT_EQ(result.status, status);
        EXPECT_TRUE(result.body.isEmpty());
        // No credentials offered on a 401: the server was asked only once.
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_FALSE(server.requests().value(0).headers.contains("authorization"));
    }
}

TEST_F(GuardedFetchTest, RefusalsAnswerOnceWithoutUpsettingTheReply)
{
    CaughtWarnings warnings(CaughtWarnings::aboutNetworkReplies);
    server.setJson(QStringLiteral("/after"), "{}");
    struct Case
    {
        int status;
        QByteArray body;
        bool announce;
        qint64 streamed = 0; // filler after the body; -1 endless
    };
    const Case cases[] = {
        { 403, "", true }, { 403, "forbidden here", true }, { 403, "forbidden here", false },
        { 404, "", true }, { 404, "<html>not found</html>", true }, { 404, "<html>not found</html>", false },
        { 410, "", true }, { 410, "gone", true }, { 410, QByteArray(64 * 1024, 'g'), false },
        { 500, "", false }, { 503, "", false, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << ", " << c.body.size() << " body bytes"
                                        << (c.announce ? ", announced" : ", unannounced")
                                        << (c.streamed < 0 ? ", without end" : ""));
        LocalHttpServer::Response r;
        r.status = c.status;
        r.body = c.body;
        r.announceLength = c.announce;
        r.streamBytes = c.streamed;
        server.setRoute(QStringLiteral("/refused"), r);
        // A few rounds: the second report of a reply comes from Qt's network
        // thread and depends on how the answer arrives in pieces.
        for (int round = 0; round < 3; ++round) {
            const auto result = fetchNow(fetch, server.url(QStringLiteral("/refused")), localOptions(100));
            EXPECT_EQ(result.failure, Failure::None);
            EXPECT_EQ(result.status, c.status);
            EXPECT_TRUE(result.body.isEmpty());
            // Qt's network thread answers in order: once a later fetch has
            // its answer, whatever it still had to say about this reply has
            // been said.
            EXPECT_EQ(fetchNow(fetch, server.url(QStringLiteral("/after")), localOptions(100)).status, 200);
        }
    }
    // A refusal without end was hung up on, not read to its end.
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    // Let any late report arrive before judging.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

// "Transfer-Encoding: chunked" framing of body, in pieces of `piece` bytes.
QByteArray chunked(const QByteArray& body, qsizetype piece)
{
    QByteArray framed;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        const QByteArray part = body.mid(at, piece);
        framed += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    return framed + "0\r\n\r\n";
}

TEST_F(GuardedFetchTest, AnswersCutAtTheCapEndWithoutUpsettingTheReply)
{
    CaughtWarnings warnings(CaughtWarnings::aboutNetworkReplies);
    server.setJson(QStringLiteral("/after"), "{}");
    const qint64 limit = 8192;
    const QByteArray over(limit + 1, 'o');
    struct Case
    {
        const char* name;
        QByteArray body;
        bool announce;
        bool chunkedFraming;
        qint64 streamed; // filler after the body; -1 endless
    };
    const Case cases[] = {
        { "one byte over, announced", over, true, false, 0 },
        { "one byte over, unannounced", over, false, false, 0 },
        { "one byte over, one chunk", chunked(over, over.size()), false, true, 0 },
        { "one byte over, small chunks", chunked(over, 1000), false, true, 0 },
        { "one byte over, last byte alone", chunked(over, limit), false, true, 0 },
        { "announced, far larger", QByteArray(), true, false, 4 * 1024 * 1024 },
        { "unannounced, without end", QByteArray(), false, false, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Response r;
        r.body = c.body;
        r.announceLength = c.announce;
        r.streamBytes = c.streamed;
        if (c.chunkedFraming)
            r.addHeader("Transfer-Encoding", "chunked");
        server.setRoute(QStringLiteral("/big"), r);
        // Several rounds: where the cap strikes depends on how the answer
        // arrives in pieces.
        for (int round = 0; round < 5; ++round) {
            EXPECT_EQ(fetchNow(fetch, server.url(QStringLiteral("/big")), localOptions(limit)).failure,
                      Failure::TooLarge);
            // Whatever the network thread still had to say about the cut
            // reply comes before the next answer.
            EXPECT_EQ(fetchNow(fetch, server.url(QStringLiteral("/after")), localOptions(limit)).status, 200);
        }
    }
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

// Qt's network thread reports on a reply through queued calls. Here each
// answer is read whole, server hang-up included, before the main thread
// looks at any of it: when the cap strikes, the report of the broken
// transfer is already queued behind it, and must not become a second error.
TEST_F(GuardedFetchTest, AReportAlreadyQueuedWhenTheCapStrikesIsNoSecondError)
{
    CaughtWarnings warnings(CaughtWarnings::aboutNetworkReplies);
    server.setJson(QStringLiteral("/after"), "{}");
    const qint64 limit = 8192;
    GuardedFetch::Options options = localOptions(limit);
    options.totalTimeoutMs = generousWaitMs;
    struct Case
    {
        const char* name;
        QByteArray answer;
        Failure failure;
        int status;
    };
    const Case cases[] = {
        { "announced over the cap, cut off",
          "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(4 * limit) + "\r\n\r\ntiny",
          Failure::TooLarge, 0 },
        { "one byte over in a longer chunk, cut off",
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(4 * limit, 16) + "\r\n"
              + QByteArray(limit + 1, 'o'),
          Failure::TooLarge, 0 },
        { "a refusal, cut off", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 1000\r\n\r\nbusy",
          Failure::None, 503 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some rounds: when the network thread reports the broken transfer
        // relative to the client's hang-up differs from run to run.
        for (int round = 0; round < 5; ++round) {
            // A listener of its own, so that nothing Qt still does about an
            // earlier round reaches this one.
            QTcpServer whole;
            ASSERT_TRUE(whole.listen(QHostAddress::LocalHost));
            const QUrl url(QStringLiteral("http://127.0.0.1:%1/big").arg(whole.serverPort()));
            std::optional<GuardedFetch::Result> result;
            fetch.get(url, options, [&](const GuardedFetch::Result& r) { result = r; });
            // Lets the request leave; the answer is then served while this
            // thread handles nothing.
            QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(LocalHttpServer::serveInOneGo(whole, c.answer, generousWaitMs));
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, generousWaitMs));
            EXPECT_EQ(result->failure, c.failure);
            EXPECT_EQ(result->status, c.status);
            // Whatever was queued for the cut reply comes before this answer.
            EXPECT_EQ(fetchNow(fetch, server.url(QStringLiteral("/after")), localOptions(limit)).status, 200);
        }
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

TEST_F(GuardedFetchTest, EveryAddressOnTheWayMustPassTheTest)
{
    LocalHttpServer other;
    ASSERT_TRUE(other.start());
    other.setJson(QStringLiteral("/feed"), "{\"from\":\"elsewhere\"}");
    server.setJson(QStringLiteral("/feed"), "{\"from\":\"home\"}");

    // A hop to the same host is followed and the final address reported.
    server.setRedirect(QStringLiteral("/moved"), server.url(QStringLiteral("/feed")));
    auto result = fetchNow(fetch, server.url(QStringLiteral("/moved")), localOptions(100));
    EXPECT_EQ(result.failure, Failure::None);
    EXPECT_EQ(result.body, QByteArray("{\"from\":\"home\"}"));
    EXPECT_EQ(result.finalUrl, server.url(QStringLiteral("/feed")));

    // A hop to a refused host is never contacted.
    server.setRedirect(QStringLiteral("/away"), other.url(QStringLiteral("/feed"), QStringLiteral("localhost")));
    result = fetchNow(fetch, server.url(QStringLiteral("/away")), localOptions(100));
    EXPECT_EQ(result.failure, Failure::BadServerResponse);
    EXPECT_EQ(other.hits(QStringLiteral("/feed")), 0);

    // A refused first address is never contacted either.
    result = fetchNow(fetch, other.url(QStringLiteral("/feed"), QStringLiteral("localhost")), localOptions(100));
    EXPECT_EQ(result.failure, Failure::BadServerResponse);
    EXPECT_EQ(other.hits(QStringLiteral("/feed")), 0);
}

TEST_F(GuardedFetchTest, CookiesAreNeitherKeptNorSent)
{
    LocalHttpServer::Response r;
    r.addHeader("Set-Cookie", "session=abc; Path=/");
    r.body = "x";
    server.setRoute(QStringLiteral("/c"), r);
    fetchNow(fetch, server.url(QStringLiteral("/c")), localOptions(100));
    fetchNow(fetch, server.url(QStringLiteral("/c")), localOptions(100));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[1].headers.contains("cookie"));
    EXPECT_EQ(server.requests()[1].headers.value("accept-encoding"), QByteArray("identity"));
}

TEST_F(GuardedFetchTest, TransportFailures)
{
    // Nobody listening.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    QUrl dead = server.url(QStringLiteral("/x"));
    dead.setPort(deadPort);
    EXPECT_EQ(fetchNow(fetch, dead, localOptions(100)).failure, Failure::Transport);

    // A server that sends its head and then nothing: the whole-fetch limit ends it.
    LocalHttpServer::Response stalled;
    stalled.body = "a";
    stalled.contentLength = 50;
    stalled.stall = true;
    server.setRoute(QStringLiteral("/stall"), stalled);
    auto options = localOptions(100);
    options.totalTimeoutMs = 150;
    EXPECT_EQ(fetchNow(fetch, server.url(QStringLiteral("/stall")), options).failure, Failure::Transport);
}

TEST(GuardedFetchTls, CertificateProblemsAreNeverIgnored)
{
    LocalHttpServer tls(LocalHttpServer::Tls::On);
    if (!tls.start())
        GTEST_SKIP() << "no openssl to make a test certificate";
    tls.setJson(QStringLiteral("/feed"), "{}");
    const auto options = localOptions(100, QStringLiteral("https"));

    GuardedFetch untrusting;
    EXPECT_EQ(fetchNow(untrusting, tls.url(QStringLiteral("/feed")), options).failure, Failure::Transport);

    GuardedFetch trusting;
    trusting.setSslConfiguration(tls.clientConfiguration());
    const auto result = fetchNow(trusting, tls.url(QStringLiteral("/feed")), options);
    EXPECT_EQ(result.failure, Failure::None);
    EXPECT_EQ(result.body, QByteArray("{}"));

    // Plain HTTP to the same port is no TLS answer at all.
    QUrl plain = tls.url(QStringLiteral("/feed"));
    plain.setScheme(QStringLiteral("http"));
    EXPECT_NE(fetchNow(trusting, plain, localOptions(100)).failure, Failure::None);
}

// The TLS library loading on the pool while this thread sets up a TLS server
// and makes the first requests (each test runs in a process of its own, so
// nothing has loaded it before): every answer is what it is without loading
// ahead, certificate checks included.
TEST(GuardedFetchTls, RequestsMadeWhileTlsLoadsAheadAnswerAsUsual)
{
    GuardedFetch::loadTlsAhead();
    LocalHttpServer tls(LocalHttpServer::Tls::On);
    if (!tls.start())
        GTEST_SKIP() << "no openssl to make a test certificate";
    tls.setJson(QStringLiteral("/feed"), "{}");
    const auto options = localOptions(100, QStringLiteral("https"));

    GuardedFetch untrusting;
    GuardedFetch trusting;
    trusting.setSslConfiguration(tls.clientConfiguration());
    EXPECT_EQ(fetchNow(untrusting, tls.url(QStringLiteral("/feed")), options).failure, Failure::Transport);
    const auto result = fetchNow(trusting, tls.url(QStringLiteral("/feed")), options);
    EXPECT_EQ(result.failure, Failure::None);
    EXPECT_EQ(result.body, QByteArray("{}"));
}

} // namespace
