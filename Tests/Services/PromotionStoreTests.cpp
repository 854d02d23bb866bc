/*
 * Drives a promotion store against a local TLS server and a clock the test sets, with its cache in
 * a temporary folder. The fixture serves a good manifest and picture. Most tests refresh once to
 * get a banner, then change the feed, the cache file or the time and check what the store still
 * shows. Stores made in one test share the server, the clock and the cache path, so a second store
 * stands for a later launch. The button tests check size, look and what a press may open.
 */
#include "Tarvo/Services/GuardedFetch.h"
#include "Tarvo/Services/PromotionButton.h"
#include "Tarvo/Services/PromotionStore.h"
#include "core/ReferenceDate.h"

#include "Services/UrlCatcher.h"
#include "Services/Wait.h"
#include "support/FakeClock.h"
#include "support/CaughtWarnings.h"
#include "support/LocalHttpServer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

QByteArray encodedImage(int width, int height, const char* format, QColor colour = QColor(40, 120, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class PromotionStoreTest : public ::testing::Test
{
protected:
    // The server comes first because the manifest's addresses are built from it. A skip or a
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        if (!server.start())
            GTEST_SKIP() << "no openssl to make a test certificate";
        ASSERT_TRUE(folder.isValid());
        picture = encodedImage(300, 150, "PNG");
        setPicture(QStringLiteral("/banner.png"), picture);
        serveManifest(manifest());
    }

    // The fixture does not make the "cache" folder; the store has to, when it first writes.
    QString cachePath() const { return folder.path() + QStringLiteral("/cache/promotion.json"); }

    // Each call gives a new store with nothing shown yet, on the same endpoint, cache file and
    // clock as the ones before it.
    std::unique_ptr<PromotionStore> makeStore()
    {
        PromotionStore::Config config = PromotionStore::defaultConfig();
        config.endpoint = server.url(QStringLiteral("/promotion.json"));
        config.cacheFile = cachePath();
        auto store = std::make_unique<PromotionStore>(config, clock);
        // The server's certificate is made for the test, so Qt's default authorities do not know
        // it. This has to be set before the first refresh.
        store->fetcher().setSslConfiguration(server.clientConfiguration());
        return store;
    }

    // The feed's record, as the feed writes it.
    QJsonObject manifest(const QString& image = QStringLiteral("/banner.png")) const
    {
        QJsonObject object;
        object.insert(QStringLiteral("active"), true);
        object.insert(QStringLiteral("image"), server.url(image).toString());
        object.insert(QStringLiteral("link"), QStringLiteral("https://other.example/product"));
        object.insert(QStringLiteral("alt"), QStringLiteral("Our other product"));
        // Fourteen and a half days after the fixture's clock, so the promotion is current until a
        // test moves the time or changes this value.
        object.insert(QStringLiteral("expiresAt"), QStringLiteral("2026-12-31T00:00:00Z"));
        return object;
    }

    // Replaces whatever the route answered before; a store sees it at its next refresh.
    void serveManifest(const QJsonObject& object)
    {
        server.setJson(QStringLiteral("/promotion.json"), QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    void setPicture(const QString& path, const QByteArray& bytes)
    {
        LocalHttpServer::Response r;
        r.body = bytes;
        server.setRoute(path, r);
    }

    // Connects before it calls refresh(), so that even an immediate finish is seen. The connection
    // has to go before returning, because the lambda refers to a local variable and the store
    // lives on. A timeout is recorded as a failure, but the test goes on.
    static void refreshOnce(PromotionStore& store)
    {
        bool finished = false;
        auto connection = QObject::connect(&store, &PromotionStore::refreshFinished, [&] { finished = true; });
        store.refresh();
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        QObject::disconnect(connection);
    }

    LocalHttpServer server{ LocalHttpServer::Tls::On };
    QTemporaryDir folder;
    // Stores read the time from this object, so setting it also moves the time for stores already
    // made.
    FakeClock clock; // 2026-12-16 12:00 UTC
    QByteArray picture;
};

TEST_F(PromotionStoreTest, ShowsACurrentPromotionAndCachesIt)
{
    auto store = makeStore();
    int changes = 0;
    QObject::connect(store.get(), &PromotionStore::bannerChanged, [&] { ++changes; });
    refreshOnce(*store);
    ASSERT_TRUE(store->banner().has_value());
    EXPECT_EQ(store->banner()->image.size(), QSize(300, 150));
    EXPECT_EQ(store->banner()->link, QUrl(QStringLiteral("https://other.example/product")));
    EXPECT_EQ(store->banner()->alt, QStringLiteral("Our other product"));
    EXPECT_EQ(changes, 1);

    // The cache holds the manifest with its date as seconds since 2001 and
    // the picture's bytes as they came.
    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject cached = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject cachedManifest = cached.value(QStringLiteral("manifest")).toObject();
    ASSERT_TRUE(cachedManifest.value(QStringLiteral("expiresAt")).isDouble());
    EXPECT_EQ(ReferenceDate::fromSeconds(cachedManifest.value(QStringLiteral("expiresAt")).toDouble()),
              QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(QByteArray::fromBase64(cached.value(QStringLiteral("image")).toString().toLatin1()), picture);

    // The same manifest again: the picture is not fetched again.
    refreshOnce(*store);
    refreshOnce(*store);
    // Three refreshes by now, but one picture request and one change signal: an unchanged manifest
    // does not announce the banner again.
    EXPECT_EQ(server.hits(QStringLiteral("/banner.png")), 1);
    EXPECT_EQ(changes, 1);

    // A later launch shows the cached banner before any answer, equal to the
    // one the feed gave.
    server.close();
    auto next = makeStore();
    // Nothing waits for events after this call, so start() itself must have read the cache by the
    // time it returns. With the server closed, the banner cannot have come from the feed.
    next->start();
    ASSERT_TRUE(next->banner().has_value());
    EXPECT_EQ(next->banner()->link, store->banner()->link);
    ASSERT_TRUE(next->manifest().has_value());
    // Compares the whole manifest, so the expiry date must survive being written as a number of
    // seconds and read back.
    EXPECT_TRUE(*next->manifest() == *store->manifest());
}

TEST_F(PromotionStoreTest, ACacheThatCannotBeWrittenIsReportedAndTheBannerStillShows)
{
    // A file stands where the cache's folder would be made.
    QFile blocker(folder.path() + QStringLiteral("/cache"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Has to exist before the refresh, which is when the cache is written and the warning given.
    CaughtWarnings warnings(CaughtWarnings::inCategory("tarvo.services"));
    auto store = makeStore();
    refreshOnce(*store);
    EXPECT_TRUE(store->banner().has_value());
    EXPECT_FALSE(QFileInfo::exists(cachePath()));
    ASSERT_EQ(warnings.seen().size(), 1);
    EXPECT_TRUE(warnings.seen().front().contains(QStringLiteral("promotion cache")));
}

// Each case starts with the banner shown and answers the next poll its own way.
TEST_F(PromotionStoreTest, FeedAnswersClearOrKeepTheBanner)
{
    struct Case
    {
        const char* name;
        std::function<void()> answer;
        // True when the answer takes away the banner, the manifest and the cache file together;
        // false when all three stay.
        bool cleared;
    };
    // Returns a function rather than setting the route at once, because the whole table is built
    // before the first case runs. The code is captured by value, as the parameter is gone by the
    // time the function is called.
    auto status = [this](int code) {
        return [this, code] {
            LocalHttpServer::Response r;
            r.status = code;
            server.setRoute(QStringLiteral("/promotion.json"), r);
        };
    };
    // Makes an answer that differs from the good manifest in one key. An undefined value removes
    // the key, which is how the "no expiry" case is made.
    auto with = [this](const char* key, const QJsonValue& value) {
        return [this, key, value] {
            QJsonObject m = manifest();
            if (value.isUndefined())
                m.remove(QString::fromLatin1(key));
            else
                m.insert(QString::fromLatin1(key), value);
            serveManifest(m);
        };
    };
    LocalHttpServer plain;
    ASSERT_TRUE(plain.start());
    // An inactive manifest would clear the banner, so following the redirect to this server would
    // show in that case as well as in the hit count at the end.
    plain.setJson(QStringLiteral("/promotion.json"), "{\"active\":false}");

    // An answer that says the promotion is over clears it: 404, 410, 204, inactive or past its
    // date. An answer that fails or breaks the manifest's rules leaves the old one in place. The
    // clock stands at 12:00:00, so an expiry of 12:00:00 already counts as over.
    const Case cases[] = {
        { "404", status(404), true },
        { "410", status(410), true },
        { "204", status(204), true },
        { "500", status(500), false },
        { "inactive", with("active", false), true },
        { "expired", with("expiresAt", QStringLiteral("2026-12-16T11:59:59Z")), true },
        { "expiring right now", with("expiresAt", QStringLiteral("2026-12-16T12:00:00Z")), true },
        { "no expiry", with("expiresAt", QJsonValue(QJsonValue::Undefined)), false },
        { "http picture", with("image", QStringLiteral("http://127.0.0.1/banner.png")), false },
        { "http link", with("link", QStringLiteral("http://other.example/")), false },
        { "fractional seconds", with("expiresAt", QStringLiteral("2026-12-31T00:00:00.5Z")), false },
        { "not json", [this] { server.setJson(QStringLiteral("/promotion.json"), "{\"active\":"); }, false },
        { "redirect to http", [&] { server.setRedirect(QStringLiteral("/promotion.json"), plain.url(QStringLiteral("/promotion.json"))); }, false },
        { "offline", [this] { server.close(); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may close the server. The next one needs it back on the same port, since the
        // addresses contain the port.
        if (!server.isListening()) {
            ASSERT_TRUE(server.listen(QHostAddress::LocalHost, server.port()));
        }
        // The route still holds the previous case's answer, so the good manifest is put back
        // before the new store asks.
        serveManifest(manifest());
        auto store = makeStore();
        refreshOnce(*store);
        ASSERT_TRUE(store->banner().has_value());
        // Without this, a file that was never written would pass for one that was removed.
        ASSERT_TRUE(QFile::exists(cachePath()));
        c.answer();
        refreshOnce(*store);
        EXPECT_EQ(store->banner().has_value(), !c.cleared);
        EXPECT_EQ(store->manifest().has_value(), !c.cleared);
        EXPECT_EQ(QFile::exists(cachePath()), !c.cleared);
    }
    EXPECT_EQ(plain.hits(QStringLiteral("/promotion.json")), 0);
}

TEST_F(PromotionStoreTest, PicturesAreCheckedBeforeTheyAreShown)
{
    QByteArray truncated = encodedImage(200, 100, "JPEG");
    truncated.truncate(truncated.size() / 2);
    QByteArray huge = encodedImage(10, 10, "PNG");
    // Zeros after the end of a readable PNG bring it to one byte over the limit, so its length is
    // the reason to refuse it.
    huge += QByteArray(PromotionStore::pictureLimit + 1 - huge.size(), '\0');

    struct Case
    {
        const char* name;
        QByteArray bytes;
        QSize shown; // empty: refused
    };
    // 4096 is the widest side accepted here, and 4097 is refused. Wide pictures are reduced to
    // 1400 across: 3000 x 1500 gives 1500 * 1400 / 3000 = 700 high, and 4096 x 10 gives 3.4, which
    // becomes 3. A small picture keeps its size.
    const Case cases[] = {
        { "too wide", encodedImage(4097, 100, "PNG"), {} },
        { "gif", encodedImage(50, 50, "GIF"), {} },
        { "bmp", encodedImage(50, 50, "BMP"), {} },
        { "truncated jpeg", truncated, {} },
        { "2,000,001 bytes", huge, {} },
        { "not a picture", "hello", {} },
        { "4096 wide png", encodedImage(4096, 10, "PNG"), QSize(1400, 3) },
        { "3000 x 1500 jpeg", encodedImage(3000, 1500, "JPEG"), QSize(1400, 700) },
        { "small png", encodedImage(20, 10, "PNG"), QSize(20, 10) },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A banner already shown stays when the next picture is refused.
        auto store = makeStore();
        refreshOnce(*store);
        ASSERT_TRUE(store->banner().has_value());
        // A new path for each case changes the manifest; with an unchanged one the store would not
        // fetch the picture again.
        const QString path = QStringLiteral("/picture-%1").arg(++n);
        setPicture(path, c.bytes);
        serveManifest(manifest(path));
        refreshOnce(*store);
        ASSERT_TRUE(store->banner().has_value());
        if (c.shown.isEmpty()) {
            EXPECT_EQ(store->banner()->image.size(), QSize(300, 150));
            // The manifest stays with the old picture too, so the two never describe different
            // promotions.
            EXPECT_EQ(store->manifest()->image, server.url(QStringLiteral("/banner.png")));
        } else {
            EXPECT_EQ(store->banner()->image.size(), c.shown);
        }
        serveManifest(manifest());
    }
}

TEST(PromotionText, AltIsCutToItsFirst160Characters)
{
    // A missing text and an empty one both give the default text.
    EXPECT_EQ(PromotionStore::bannerText(std::nullopt), QStringLiteral("Explore another product from Tarvo"));
    EXPECT_EQ(PromotionStore::bannerText(QString()), QStringLiteral("Explore another product from Tarvo"));
    EXPECT_EQ(PromotionStore::bannerText(QString(200, QLatin1Char('a'))), QString(160, QLatin1Char('a')));
    EXPECT_EQ(PromotionStore::bannerText(QStringLiteral("  spaced  ")), QStringLiteral("  spaced  "));
    // An emoji (two UTF-16 units) at the boundary counts as one character.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\x84");
    // This is 160 characters but 161 UTF-16 units before "cut". Cutting at 160 units would leave
    // half of the emoji.
    const QString text = QString(159, QLatin1Char('b')) + emoji + QStringLiteral("cut");
    EXPECT_EQ(PromotionStore::bannerText(text), QString(159, QLatin1Char('b')) + emoji);
}

TEST_F(PromotionStoreTest, CacheFilesThatAreNotShown)
{
    auto first = makeStore();
    refreshOnce(*first);
    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray valid = file.readAll();
    file.close();
    // start() also begins a refresh; with the server closed, a banner can only come from the cache
    // file.
    server.close();

    struct Case
    {
        const char* name;
        QByteArray bytes;
        QDateTime now;
        bool shown;
    };
    QByteArray oversized = valid;
    // Spaces after the opening brace are legal JSON, so the content stays valid and only the
    // length changes: here one byte over the limit, below exactly at it.
    oversized.insert(1, QByteArray(PromotionStore::cacheFileLimit + 1 - valid.size(), ' '));
    QByteArray atLimit = valid;
    atLimit.insert(1, QByteArray(PromotionStore::cacheFileLimit - valid.size(), ' '));
    QByteArray badBase64 = valid;
    badBase64.replace("\"image\":\"", "\"image\":\"*");
    const QDateTime now = clock.now();
    const QDateTime expiry(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC);
    const Case cases[] = {
        { "valid", valid, now, true },
        { "3,000,000 bytes", atLimit, now, true },
        { "3,000,001 bytes", oversized, now, false },
        { "expired while away", valid, expiry, false },
        { "broken base64", badBase64, now, false },
        { "not json", "{", now, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(cachePath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        // Set for every case and before start(), so that the expired case's time does not carry
        // over to the next.
        clock.setNow(c.now);
        auto store = makeStore();
        store->start();
        EXPECT_EQ(store->banner().has_value(), c.shown);
    }
}

TEST_F(PromotionStoreTest, ExpiresAtExactlyItsDate)
{
    auto store = makeStore();
    refreshOnce(*store);
    ASSERT_TRUE(store->banner().has_value());
    const QDateTime expiry(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC);

    // The expiry timer waits at most a day before it looks again.
    EXPECT_GT(store->expiryRemainingMs(), 23 * 3600 * 1000);
    // The date is 1,252,800,000 ms away, but the wait is capped at 86,400,000.
    EXPECT_LE(store->expiryRemainingMs(), 24 * 3600 * 1000);

    clock.setNow(expiry.addMSecs(-1));
    store->expireIfNeeded();
    EXPECT_TRUE(store->banner().has_value());

    int changes = 0;
    QObject::connect(store.get(), &PromotionStore::bannerChanged, [&] { ++changes; });
    clock.setNow(expiry);
    store->expireIfNeeded();
    EXPECT_FALSE(store->banner().has_value());
    EXPECT_FALSE(QFile::exists(cachePath()));
    // No banner is left to expire, so no wait is running.
    EXPECT_EQ(store->expiryRemainingMs(), -1);
    store->expireIfNeeded();
    // The second call found nothing to withdraw and sent no signal.
    EXPECT_EQ(changes, 1);
}

TEST_F(PromotionStoreTest, ExpiryTimerFiresWhenTheDateComes)
{
    QJsonObject soon = manifest();
    soon.insert(QStringLiteral("expiresAt"), QStringLiteral("2026-12-16T12:00:01Z"));
    serveManifest(soon);
    auto store = makeStore();
    refreshOnce(*store);
    ASSERT_TRUE(store->banner().has_value());
    EXPECT_LE(store->expiryRemainingMs(), 1000);
    // The timer waits in real time, while the expiry check reads the test's clock. The clock has
    // to reach the date before the timer fires, or the promotion would still count as current.
    clock.advance(1.0);
    EXPECT_TRUE(waitUntil([&] { return !store->banner().has_value(); }, 5000));
    EXPECT_FALSE(QFile::exists(cachePath()));
}

TEST_F(PromotionStoreTest, OneRefreshAtATime)
{
    auto store = makeStore();
    bool finished = false;
    int finishes = 0;
    QObject::connect(store.get(), &PromotionStore::refreshFinished, [&] {
        finished = true;
        ++finishes;
    });
    // The first start() begins a refresh. The second start() and the refresh() arrive while it
    // runs and add no request, so the feed is asked once and one finish is signalled.
    store->start();
    store->start();
    store->refresh();
    EXPECT_TRUE(store->isStarted());
    EXPECT_TRUE(store->isRefreshing());
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(server.hits(QStringLiteral("/promotion.json")), 1);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(store->banner().has_value());
}

// The button.

PromotionStore::Banner bannerOf(const QSize& size, const QString& alt = QStringLiteral("alt"))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return { image, QUrl(QStringLiteral("https://other.example/product")), alt };
}

TEST(PromotionButtonTest, FitsThePictureKeepingItsProportions)
{
    struct Case
    {
        QSizeF picture, fitting;
        QSize expected;
    };
    // The smaller of the two ratios decides. For 1400 x 700 in 280 x 94 they are 0.2 and 0.134, so
    // the height fills the 94 and the width becomes 188.
    const Case cases[] = {
        { { 1400, 700 }, { 280, 94 }, { 188, 94 } },
        { { 1400, 700 }, { 460, 150 }, { 300, 150 } },
        { { 100, 50 }, { 280, 94 }, { 188, 94 } }, // enlarged
        { { 0, 0 }, { 280, 94 }, { 94, 94 } }, // sides under 1 count as 1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PromotionButton::fittedSize(c.picture, c.fitting), c.expected)
            << c.picture.width() << "x" << c.picture.height();
    }
    PromotionButton button(bannerOf({ 1400, 700 }, QStringLiteral("<b>x</b> & y")), { 280, 94 }, [] {});
    EXPECT_EQ(button.size(), QSize(188, 94));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.accessibleName(), QStringLiteral("<b>x</b> & y"));
    // Qt may read a tooltip as rich text, so the markup is escaped there; the accessible name
    // keeps the text as it came.
    EXPECT_TRUE(button.toolTip().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y")));
}

TEST(PromotionButtonTest, RoundedCornersAndAPressedLook)
{
    PromotionButton button(bannerOf({ 200, 100 }), { 200, 100 }, [] {});
    button.setAttribute(Qt::WA_TranslucentBackground);
    button.setAutoFillBackground(false);
    const QImage up = button.grab().toImage();
    button.setDown(true);
    const QImage down = button.grab().toImage();
    const QColor centreUp = up.pixelColor(100, 50);
    const QColor centreDown = down.pixelColor(100, 50);
    // The picture and the space are both 200 x 100, so nothing is scaled and the centre pixel has
    // the picture's own red.
    EXPECT_EQ(centreUp.red(), 200);
    EXPECT_NE(centreUp, centreDown); // drawn at 85 % over the background
    EXPECT_NE(up.pixelColor(0, 0), centreUp); // the corner is clipped away
    EXPECT_EQ(up.pixelColor(100, 0), centreUp); // the edge between corners is not
}

TEST_F(PromotionStoreTest, APressOpensOnlyTheCurrentPromotion)
{
    UrlCatcher browser;
    auto store = makeStore();
    refreshOnce(*store);
    ASSERT_TRUE(store->banner().has_value());
    // The test owns the button the store returns, which lets it outlive both the banner it was
    // made for and the store.
    std::unique_ptr<PromotionButton> button(store->button(*store->banner(), { 280, 94 }));
    button->click();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first(), QUrl(QStringLiteral("https://other.example/product")));

    // Replaced by a promotion with another link: the old button opens nothing.
    QJsonObject other = manifest();
    other.insert(QStringLiteral("link"), QStringLiteral("https://third.example/"));
    serveManifest(other);
    refreshOnce(*store);
    ASSERT_EQ(store->banner()->link, QUrl(QStringLiteral("https://third.example/")));
    // The old button still holds the first link, so the press must compare it with the store's
    // present banner.
    button->click();
    EXPECT_EQ(browser.opened.size(), 1);

    // After the expiry: nothing opens and the banner is withdrawn.
    std::unique_ptr<PromotionButton> current(store->button(*store->banner(), { 280, 94 }));
    clock.setNow(QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC));
    // No events have run since the clock moved, so the press itself has to notice the expiry
    // rather than rely on the timer.
    current->click();
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_FALSE(store->banner().has_value());

    // A button that outlives its store does nothing.
    store.reset();
    current->click();
    EXPECT_EQ(browser.opened.size(), 1);
}

} // namespace
