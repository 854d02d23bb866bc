/*
 * Runs UpdateChecker against a local HTTPS server that plays the maker's site. The fixture builds
 * the feed answers, the rule for official addresses and a checker that accepts the server's
 * certificate, so the server has to be started before any of them is asked for its port. A test
 * sets a route, runs one check to its end and then looks at what the checker publishes. The
 * longest test feeds a table of answers to checkers that already hold release 1.2.0, to tell
 * answers that withdraw it from those that leave it alone.
 */
#include "Tarvo/Services/GuardedFetch.h"
#include "Tarvo/Services/UpdateChecker.h"

#include "Services/UrlCatcher.h"
#include "Services/Wait.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace {

class UpdateCheckerTest : public ::testing::Test
{
protected:
    // A skip raised here also keeps the test body from running, so the tests can count on a
    // listening server.
    void SetUp() override
    {
        if (!server.start())
            GTEST_SKIP() << "no openssl to make a test certificate";
    }

    // The official-host rule with the local server standing in for the
    // maker's site (its port is not 443).
    std::function<bool(const QUrl&)> officialRule() const
    {
        // The port is copied into the rule, which therefore needs no fixture later. QUrl::port()
        // gives -1 for an address without a port, so such an address is refused too.
        const int port = server.port();
        return [port](const QUrl& url) {
            return url.scheme().toLower() == QLatin1String("https") && url.host() == QLatin1String("127.0.0.1")
                && url.port() == port && url.userName().isEmpty() && url.password().isEmpty();
        };
    }

    // The TLS settings must be in place before the first check, as the server's certificate is
    // made for the test. Each call gives a checker with no earlier result.
    std::unique_ptr<UpdateChecker> makeChecker(const QString& running = QStringLiteral("1.1.9"))
    {
        UpdateChecker::Config config;
        config.feed = server.url(QStringLiteral("/update.json"));
        config.isOfficial = officialRule();
        config.runningVersion = running;
        auto checker = std::make_unique<UpdateChecker>(config);
        checker->fetcher().setSslConfiguration(server.clientConfiguration());
        return checker;
    }

    // The values go into the JSON unescaped, so neither may hold a quote or a backslash. Filling
    // both places in one arg() call keeps a percent sign in the first from being taken for a
    // placeholder.
    QByteArray release(const QString& version, const QUrl& url) const
    {
        return QStringLiteral("{\"version\":\"%1\",\"url\":\"%2\"}").arg(version, url.toString()).toUtf8();
    }

    QUrl download(const QString& path = QStringLiteral("/get/tarvo.tar.gz")) const { return server.url(path); }

    // Connects before calling check(), so a signal sent during the call is seen as well. A timeout
    // is only an EXPECT failure: the disconnect must still be reached, because the lambda refers
    // to a local variable.
    static void checkOnce(UpdateChecker& checker)
    {
        bool finished = false;
        auto connection = QObject::connect(&checker, &UpdateChecker::checkFinished, [&] { finished = true; });
        checker.check();
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        QObject::disconnect(connection);
    }

    LocalHttpServer server{ LocalHttpServer::Tls::On };
};

TEST_F(UpdateCheckerTest, PublishesANewerOfficialReleaseOnly)
{
    server.setJson(QStringLiteral("/update.json"), release(QStringLiteral("1.2.0"), download()));
    auto older = makeChecker(QStringLiteral("1.1.9"));
    checkOnce(*older);
    ASSERT_TRUE(older->available().has_value());
    EXPECT_EQ(older->available()->version, QStringLiteral("1.2.0"));
    EXPECT_EQ(older->available()->url, download());

    // An equal version is not newer: 1.2.0 running against 1.2.0 offered leaves nothing published.
    auto same = makeChecker(QStringLiteral("1.2.0"));
    int published = 0;
    QObject::connect(same.get(), &UpdateChecker::availableChanged, [&] { ++published; });
    checkOnce(*same);
    checkOnce(*same);
    EXPECT_FALSE(same->available().has_value());
    EXPECT_EQ(published, 2); // every assignment is announced, also an equal one
}

// Each case starts with release 1.2.0 published and then answers the next
// check in its own way.
TEST_F(UpdateCheckerTest, AnswersThatWithdrawOrKeepTheAnnouncement)
{
    // Its 9.0 release would beat every other version here, so following the redirect would show at
    // once. The hit count at the end also shows that no request for the feed arrived.
    LocalHttpServer elsewhere(LocalHttpServer::Tls::On);
    ASSERT_TRUE(elsewhere.start());
    elsewhere.setJson(QStringLiteral("/update.json"), release(QStringLiteral("9.0"), download()));

    // Spaces after a JSON value are legal, so this stays a valid 1.3.0 answer of exactly bodyLimit
    // bytes. One more space then tests the limit and nothing else.
    QByteArray padded = release(QStringLiteral("1.3.0"), download());
    padded += QByteArray(UpdateChecker::bodyLimit - padded.size(), ' ');

    struct Case
    {
        const char* name;
        std::function<void()> answer;
        const char* expected; // "none", "kept" or the version now published
    };
    // The returned function runs long after this one has ended, so it keeps its own copy of the
    // code.
    auto status = [this](int code) {
        return [this, code] {
            LocalHttpServer::Response r;
            r.status = code;
            server.setRoute(QStringLiteral("/update.json"), r);
        };
    };
    // With an announced value the stated length can differ from the real one: the 8193 case states
    // one byte over the limit while its body is far shorter.
    auto body = [this](QByteArray bytes, bool announce = true, qint64 announced = -1) {
        return [this, bytes, announce, announced] {
            LocalHttpServer::Response r;
            r.body = bytes;
            r.announceLength = announce;
            r.contentLength = announced;
            server.setRoute(QStringLiteral("/update.json"), r);
        };
    };
    // Each altered address differs from the accepted download in a single part, so a refusal can
    // be traced to one condition of the rule.
    QUrl withUser = download();
    withUser.setUserName(QStringLiteral("someone"));
    QUrl otherPort = download();
    otherPort.setPort(8443);
    QUrl plain = download();
    plain.setScheme(QStringLiteral("http"));
    QUrl upper = download();
    upper.setScheme(QStringLiteral("HTTPS"));

    const Case cases[] = {
        { "404 withdraws", status(404), "none" },
        { "410 withdraws", status(410), "none" },
        { "204 withdraws", status(204), "none" },
        { "500 keeps", status(500), "kept" },
        { "not newer withdraws", body(release(QStringLiteral("1.1.0"), download())), "none" },
        { "malformed version withdraws", body(release(QStringLiteral("1.3-beta"), download())), "none" },
        { "newer replaces", body(release(QStringLiteral("1.3.0"), download())), "1.3.0" },
        { "capital scheme in the url", body(release(QStringLiteral("1.3.0"), upper)), "1.3.0" },
        { "http download ignored", body(release(QStringLiteral("1.3.0"), plain)), "kept" },
        { "user name ignored", body(release(QStringLiteral("1.3.0"), withUser)), "kept" },
        { "other port ignored", body(release(QStringLiteral("1.3.0"), otherPort)), "kept" },
        { "other host ignored", body(release(QStringLiteral("1.3.0"), elsewhere.url(QStringLiteral("/x")))), "kept" },
        { "redirect to another host ignored",
          [&] { server.setRedirect(QStringLiteral("/update.json"), elsewhere.url(QStringLiteral("/update.json"), QStringLiteral("localhost"))); },
          "kept" },
        { "bad json", body("{\"version\":\"1.3.0\""), "kept" },
        { "missing url", body("{\"version\":\"1.3.0\"}"), "kept" },
        { "announced 8193", body(release(QStringLiteral("1.3.0"), download()), true, UpdateChecker::bodyLimit + 1), "kept" },
        { "unannounced 8192 accepted", body(padded, false), "1.3.0" },
        { "unannounced 8193", body(padded + ' ', false), "kept" },
        { "offline", [&] { server.close(); }, "kept" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that closes the server would leave the next one without a feed, so listening
        // resumes before 1.2.0 is offered again.
        if (!server.isListening()) {
            ASSERT_TRUE(server.listen(QHostAddress::LocalHost, server.port()));
        }
        // This replaces the route left by the case before. Unless 1.2.0 is really published first,
        // "kept" and "none" could not be told apart.
        server.setJson(QStringLiteral("/update.json"), release(QStringLiteral("1.2.0"), download()));
        auto checker = makeChecker();
        checkOnce(*checker);
        ASSERT_TRUE(checker->available().has_value());
        c.answer();
        checkOnce(*checker);
        const QString expected = QString::fromLatin1(c.expected);
        if (expected == QLatin1String("none")) {
            EXPECT_FALSE(checker->available().has_value());
        } else {
            ASSERT_TRUE(checker->available().has_value());
            EXPECT_EQ(checker->available()->version, expected == QLatin1String("kept") ? QStringLiteral("1.2.0") : expected);
        }
    }
    EXPECT_EQ(elsewhere.hits(QStringLiteral("/update.json")), 0);
}

// The catcher must exist before the first openDownload(), or a real browser could open. With
// nothing published yet, that call has to do nothing.
TEST_F(UpdateCheckerTest, StartsOnceAndOpensOnlyAPublishedRelease)
{
    server.setJson(QStringLiteral("/update.json"), release(QStringLiteral("1.2.0"), download()));
    auto checker = makeChecker();
    UrlCatcher browser;
    checker->openDownload();
    EXPECT_TRUE(browser.opened.isEmpty());

    bool finished = false;
    QObject::connect(checker.get(), &UpdateChecker::checkFinished, [&] { finished = true; });
    // Both calls come before the event loop runs again, and still the server may see just one
    // request.
    checker->start();
    checker->start();
    EXPECT_TRUE(checker->isStarted());
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(server.hits(QStringLiteral("/update.json")), 1);

    checker->openDownload();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first(), download());
}

// A site given with or without its final slash must lead to the same address, with no double
// slash.
TEST(UpdateCheckerFeed, FeedAddressIsUpdateJsonBelowTheSite)
{
    EXPECT_EQ(UpdateChecker::feedAddress(QUrl(QStringLiteral("https://tarvo.example"))),
              QUrl(QStringLiteral("https://tarvo.example/update.json")));
    EXPECT_EQ(UpdateChecker::feedAddress(QUrl(QStringLiteral("https://tarvo.example/"))),
              QUrl(QStringLiteral("https://tarvo.example/update.json")));
    EXPECT_EQ(UpdateChecker::defaultConfig().feed.path(), QStringLiteral("/update.json"));
}

} // namespace
