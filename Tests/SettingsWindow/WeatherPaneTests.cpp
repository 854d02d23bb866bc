/*
 * Tests the weather settings pane by using its widgets and answering its outside sources by hand.
 * Most tests follow one path: the fixture shows the pane over a model, an action reaches the model
 * or the city finder, the test supplies the answer, and a pass of the event loop brings the
 * labels, tiles and spinner up to date. One test puts the real forecast client behind the model
 * and lets local servers fail in different ways. The last test leaves the pane out and checks that
 * the database finder drops an older search when a newer one begins.
 */
#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/Kit/ActionSegmented.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/SettingsWindow/ActivitySpinner.h"
#include "Tarvo/Weather/CityFinder.h"
#include "Tarvo/SettingsWindow/ForecastTile.h"
#include "Tarvo/SettingsWindow/WeatherSettingsPane.h"
#include "Tarvo/App/MetNorwaySource.h"
#include "core/Clock.h"
#include "support/LocalHttpServer.h"
#include "support/Patience.h"
#include "support/TextEdge.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <deque>

namespace {

// Searches wait until the test answers them.
struct FakeFinder final : CityFinder
{
    struct Pending
    {
        QString query;
        Callback done;
    };
    // Shared, because the finder itself moves into the pane while the test still has to reach the
    // waiting searches.
    std::shared_ptr<std::deque<Pending>> pending = std::make_shared<std::deque<Pending>>();
    // The callback is stored and not called, so the pane stays in its searching state for as long
    // as a test needs to look at it.
    void find(const QString& query, Callback done) override { pending->push_back({query, std::move(done)}); }
};

// The coordinates are the same for every city made here, so two of them differ by name and
// subtitle alone.
City city(const QString& name, const QString& subtitle = QString())
{
    return City{name, subtitle, 60.0, 11.0};
}

struct WeatherPane : PaneHarness
{
    std::shared_ptr<std::deque<FakeFinder::Pending>> searches;
    // Built late through a pointer, because the second constructor has to swap the model first. As
    // a member of the derived class it is destroyed before the harness.
    std::unique_ptr<WeatherSettingsPane> pane;

    explicit WeatherPane(const SettingsData& data = {})
        : PaneHarness(data)
    {
        build();
    }
    // Over a model made of `parts` instead of the harness's own.
    WeatherPane(AppModelParts parts, int)
    {
        // The base class has already made a model of its own; it is replaced before build(), so
        // the pane is never tied to the old one. The int argument is not read.
        harness.model = std::make_unique<AppModel>(std::move(parts));
        build();
    }
    void build()
    {
        auto finder = std::make_unique<FakeFinder>();
        // Taken before the finder is moved away on the next line; after that the local pointer is
        // empty.
        searches = finder->pending;
        pane = std::make_unique<WeatherSettingsPane>(model(), std::move(finder));
        pane->resize(940, 700);
        // Shown for real, since tile widths, drawn text and keyboard focus are checked later and
        // depend on a laid-out window.
        pane->show();
        pass();
    }
    void search(const QString& text)
    {
        pane->searchField()->setText(text);
        QTest::keyClick(pane->searchField(), Qt::Key_Return);
    }
    // An empty optional stands for a search that failed, an empty list for one that found nothing.
    // There must be a waiting search, because front() on an empty queue is undefined.
    void answer(const std::optional<QList<City>>& cities)
    {
        auto next = std::move(searches->front());
        // Taken off the queue before the callback runs, so a search started from inside the
        // callback would be the only one left waiting.
        searches->pop_front();
        next.done(cities);
        pass();
    }
    QList<ForecastTile*> tiles()
    {
        QCoreApplication::processEvents(); // new tiles are shown on the next pass
        QList<ForecastTile*> out;
        for (ForecastTile* t : pane->forecastStack()->findChildren<ForecastTile*>()) {
            if (!t->isHidden())
                out << t;
        }
        return out;
    }
    void publish(const WeatherSnapshot& s)
    {
        // The request comes first, so that the harness's forecast has something to answer.
        model().refreshWeather();
        harness.forecast->succeed(s);
        pass();
    }
};

// The kind applies to the hours alone; the snapshot's own condition stays snow, which lets a test
// tell the two apart.
WeatherSnapshot forecastWithHours(int count, WeatherKind kind = WeatherKind::snow)
{
    WeatherSnapshot s = snapshot(WeatherKind::snow);
    for (int i = 0; i < count; ++i) {
        HourlyForecast h;
        // i % 12 keeps the hour between 12 and 23, where QTime is valid: i = 11 gives 23:00 and i
        // = 12 starts again at 12:00 on the same day. The time is built as local time and then
        // converted, so the first tile reads 12:00 in whatever time zone the test runs.
        h.time = QDateTime(QDate(2026, 12, 16), QTime(12 + i % 12, 0)).toUTC();
        h.temperatureC = 20.6 + i;
        h.kind = kind;
        s.hourly << h;
    }
    return s;
}

TEST(WeatherPane, WithoutAForecastShowsTheStoredCityAndThePlaceholder)
{
    WeatherPane p;
    EXPECT_EQ(p.pane->cityLabel()->text(), QStringLiteral("Madrid"));
    EXPECT_EQ(p.pane->conditionLabel()->text(), QStringLiteral("No forecast yet"));
    EXPECT_TRUE(p.pane->updatedLabel()->text().isEmpty());
    EXPECT_NE(
        labelWithText(p.pane->forecastStack(), QStringLiteral("The forecast will appear here once the sky answers.")),
        nullptr);
    EXPECT_TRUE(p.pane->errorLabel()->isHidden());
}

// The stored city's name, however long, ends in an ellipsis inside the
// status card at the window's smallest width.
TEST(WeatherPane, ALongCityNameEndsInAnEllipsis)
{
    SettingsData data;
    data.city.name = QStringLiteral("Santa Cruz de la Sierra, Departamento de Santa Cruz, Bolivia");
    WeatherPane p(data);
    p.pane->resize(560, 700);
    PaneHarness::pass();
    // The label keeps the full name as its text, so the shortening can be seen only in what it
    // draws.
    EXPECT_EQ(p.pane->cityLabel()->text(), data.city.name);
    EXPECT_FALSE(textIsCutAtRightEdge(p.pane->cityLabel()));
}

TEST(WeatherPane, PublishedForecastFillsTheStatusAndAtMostSixEqualTiles)
{
    struct Case
    {
        int hours;
        int tiles;
    };
    // One case below the limit and one above it: 3 hours give 3 tiles, 24 hours give 6.
    for (const Case c : {Case{3, 3}, Case{24, 6}}) {
        WeatherPane p;
        p.publish(forecastWithHours(c.hours));
        // The name now comes from the forecast, not from the stored city.
        EXPECT_EQ(p.pane->cityLabel()->text(), QStringLiteral("Oslo"));
        EXPECT_EQ(p.pane->conditionLabel()->text(), QStringLiteral("Snow · -3°C"));
        // The clock format follows the locale, so the exact text is compared only under the C
        // locale.
        if (QLocale().language() == QLocale::C) {
            EXPECT_EQ(p.pane->updatedLabel()->text(), QStringLiteral("Updated 11:00"));
        } else {
            EXPECT_TRUE(p.pane->updatedLabel()->text().startsWith(QStringLiteral("Updated ")));
        }
        QCoreApplication::processEvents();
        const QList<ForecastTile*> tiles = p.tiles();
        ASSERT_EQ(tiles.size(), c.tiles);
        EXPECT_EQ(tiles[0]->time(), QStringLiteral("12:00"));
        // The first hour is 20.6 degrees, which rounds up to 21; cutting the fraction off would
        // show 20.
        EXPECT_EQ(tiles[0]->temperature(), QStringLiteral("21°C"));
        for (ForecastTile* t : tiles)
            EXPECT_EQ(t->width(), tiles[0]->width());
        EXPECT_EQ(tiles[0]->height(), 78);
    }
}

TEST(WeatherPane, EachWeatherKindHasItsSymbol)
{
    const std::pair<WeatherKind, const char*> table[] = {
        {WeatherKind::clear, "sun.max"},  {WeatherKind::partlyCloudy, "cloud"}, {WeatherKind::cloudy, "cloud"},
        {WeatherKind::fog, "cloud.fog"},  {WeatherKind::rain, "cloud.rain"},    {WeatherKind::storm, "cloud.bolt.rain"},
        {WeatherKind::snow, "snowflake"}, {WeatherKind::sleet, "snowflake"},
    };
    for (const auto& [kind, symbol] : table)
        EXPECT_EQ(WeatherSettingsPane::symbolName(kind), QString::fromUtf8(symbol)) << kind.rawValue().toStdString();
    WeatherPane p;
    // The current condition is snow while the hours are storm, so a tile that took its symbol from
    // the snapshot would show a snowflake.
    p.publish(forecastWithHours(2, WeatherKind::storm));
    ASSERT_EQ(p.tiles().size(), 2);
    EXPECT_EQ(p.tiles()[0]->symbol(), QStringLiteral("cloud.bolt.rain"));
}

TEST(WeatherPane, RefreshButtonAndSpinnerFollowTheLoadingFlag)
{
    WeatherPane p;
    QPushButton* refresh = p.pane->refreshButton();
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh"));
    refresh->click();
    EXPECT_EQ(p.harness.forecast->requests.size(), 1u);
    // The request goes out during the click, but the button and spinner are read after a pass. The
    // request stays unanswered until succeed(), so the loading state holds still for these checks.
    PaneHarness::pass();
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(refresh->text(), QStringLiteral("Updating…"));
    EXPECT_TRUE(p.pane->spinner()->isAnimating());
    p.harness.forecast->succeed(forecastWithHours(1));
    PaneHarness::pass();
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh"));
    EXPECT_FALSE(p.pane->spinner()->isAnimating());
}

TEST(WeatherPane, FailedRefreshShowsItsErrorWithOrWithoutAFallbackForecast)
{
    {
        WeatherPane p;
        p.publish(forecastWithHours(2));
        p.model().refreshWeather();
        p.harness.forecast->fail(ForecastSource::Failure::offline, QStringLiteral("No connection."));
        PaneHarness::pass();
        EXPECT_FALSE(p.pane->errorLabel()->isHidden());
        // With a forecast to fall back on, an offline failure shows the pane's wording and not the
        // source's "No connection."; the second block has nothing to fall back on and shows the
        // source's message as it came.
        EXPECT_EQ(p.pane->errorLabel()->text(), QStringLiteral("Offline — showing the last forecast."));
    }
    {
        // Nothing to fall back on: no forecast is published, only the error.
        WeatherPane p;
        p.model().refreshWeather();
        p.harness.forecast->fail(ForecastSource::Failure::badStatus,
                                 QStringLiteral("The weather service returned 503."));
        PaneHarness::pass();
        EXPECT_FALSE(p.pane->errorLabel()->isHidden());
        EXPECT_EQ(p.pane->errorLabel()->text(), QStringLiteral("The weather service returned 503."));
    }
}

// The pane over the real forecast client, against local servers: each way
// the service fails is named under the last forecast, which still shows;
// "Offline" only when nothing could be reached.
TEST(WeatherPane, ForecastFailuresAreNamedForWhatTheyAre)
{
    const QString kPath = QStringLiteral("/weatherapi/locationforecast/2.0/compact");
    QFile fixture(QStringLiteral(TARVO_TEST_SOURCE_DIR "/Tests/Weather/fixtures/compact-oslo.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray forecast = fixture.readAll();

    // A good answer first, already stale in the HTTP cache, then a bare 500:
    // what the issue saw as "No connection".
    LocalHttpServer failing;
    ASSERT_TRUE(failing.start());
    // An expiry ten minutes in the past makes the second refresh ask the server again. A fresh
    // cached answer could be used without meeting the 500 at all.
    const QByteArray past = QDateTime::currentDateTimeUtc()
                                .addSecs(-600)
                                .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                .toLatin1();
    LocalHttpServer::Response good;
    good.addHeader("Content-Type", "application/json");
    good.addHeader("Expires", past);
    good.addHeader("Last-Modified", past);
    good.body = forecast;
    LocalHttpServer::Response serverError;
    serverError.status = 500;
    // A server that never says a word, and one that answers garbage.
    QTcpServer silent;
    QTcpServer garbage;
    // Listening is enough for a client to connect; nothing here reads the request or writes a
    // reply.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(garbage.listen(QHostAddress::LocalHost));
    LocalHttpServer::answerRaw(garbage, "not a web server\r\n\r\n");
    // One that drips its answer: never idle, never done.
    LocalHttpServer dripping;
    ASSERT_TRUE(dripping.start());
    LocalHttpServer::Response drip;
    drip.body = forecast.left(100);
    // Promises the length of the whole fixture while the body holds its first 100 bytes, so the
    // client goes on waiting for the rest.
    drip.contentLength = forecast.size();
    drip.trickleMs = 20;
    dripping.setRoute(kPath, drip);
    // And nobody at all.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The address is read while the server still listens, because the port is known only then.
    // Once it is closed, a connection to that port is refused.
    const QUrl nobody = LocalHttpServer::baseUrl(closed);
    closed.close();

    const QString shown = QStringLiteral(" Showing the last forecast.");
    const struct
    {
        const char* name;
        QUrl base;
        QString error;
    } cases[] = {
        {"500", LocalHttpServer::baseUrl(failing), QStringLiteral("The weather service returned 500.") + shown},
        {"never answers", LocalHttpServer::baseUrl(silent),
         QStringLiteral("The weather service did not answer in time.") + shown},
        {"drips", LocalHttpServer::baseUrl(dripping),
         QStringLiteral("The weather service's answer came too slowly to finish in time.") + shown},
        {"garbage", LocalHttpServer::baseUrl(garbage),
         QStringLiteral("The weather service's answer was not a valid HTTP answer.") + shown},
        {"nobody there", nobody, QStringLiteral("Offline — showing the last forecast.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the pane's fixture and so destroyed after it; the parts handed to the
        // model below come from this harness.
        PaneHarness base;
        AppModelParts parts = base.harness.parts();
        auto source = std::make_unique<MetNorwaySource>(Clock::system(), c.base);
        source->setTimeouts(1500, 3000); // short, so that the test does not wait out the real ones
        parts.forecast = std::move(source);
        WeatherPane p(std::move(parts), 0);
        // Waits for the loading flag to fall, whether the refresh worked or failed, then passes
        // the loop so that the labels show the outcome.
        auto refresh = [&p] {
            p.model().refreshWeather();
            EXPECT_TRUE(QTest::qWaitFor([&p] { return !p.model().weatherLoading(); }, generousWaitMs));
            PaneHarness::pass();
        };
        // The last forecast: from the service itself where it can give one,
        // else from the cache file.
        if (c.base.port() == failing.port()) {
            failing.setRoute(kPath, good);
            refresh();
            ASSERT_TRUE(p.model().weather());
            ASSERT_TRUE(p.pane->errorLabel()->isHidden());
            failing.setRoute(kPath, serverError);
        } else {
            // The path is that of the harness that supplied the parts, not of the pane's own. The
            // file is written before the first refresh, and leaving this block closes it, so its
            // contents are on disk when the refresh looks for them.
            QFile cache(base.harness.cachePath());
            ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
            cache.write(*snapshot(WeatherKind::snow).encoded());
        }
        refresh();
        // The failure must leave a forecast in place as well as name itself; checking the message
        // alone would miss a pane that had lost its weather.
        EXPECT_TRUE(p.model().weather());
        EXPECT_FALSE(p.pane->errorLabel()->isHidden());
        EXPECT_EQ(p.pane->errorLabel()->text(), c.error);
    }
}

TEST(WeatherPane, CitySearchFlow)
{
    struct Case
    {
        QString typed;
        bool searched;
        std::optional<QList<City>> answer;
        QStringList rows;
        QString error;
    };
    QList<City> eight;
    // Eight places against the five rows expected below, to show that the list is cut and keeps
    // the order of the answer.
    for (int i = 1; i <= 8; ++i)
        eight << city(QStringLiteral("Town %1").arg(i), QStringLiteral("Norway"));
    // " a " trims to a single letter, which starts no search. A city without a subtitle gets a row
    // without the dash. The last two cases keep "nothing found" apart from "the search failed",
    // each with its own message.
    const Case cases[] = {
        {QStringLiteral(" a "), false, std::nullopt, {}, QString()},
        {QStringLiteral("  oslo "),
         true,
         QList<City>{city(QStringLiteral("Oslo"), QStringLiteral("Norway")), city(QStringLiteral("Oslo"))},
         {QStringLiteral("Oslo — Norway"), QStringLiteral("Oslo")},
         QString()},
        {QStringLiteral("town"),
         true,
         eight,
         {QStringLiteral("Town 1 — Norway"), QStringLiteral("Town 2 — Norway"), QStringLiteral("Town 3 — Norway"),
          QStringLiteral("Town 4 — Norway"), QStringLiteral("Town 5 — Norway")},
         QString()},
        {QStringLiteral("xyzzy"), true, QList<City>{}, {}, QStringLiteral("No places found. Try adding a country.")},
        {QStringLiteral("oslo"), true, std::nullopt, {}, QStringLiteral("Could not search right now.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        WeatherPane p;
        p.search(c.typed);
        ASSERT_EQ(p.searches->size(), c.searched ? 1u : 0u);
        // Nothing is waiting in this case, so answer() below would read from an empty queue.
        if (!c.searched)
            continue;
        EXPECT_EQ(p.searches->front().query, c.typed.trimmed());
        EXPECT_TRUE(p.pane->spinner()->isAnimating());
        p.answer(c.answer);
        EXPECT_FALSE(p.pane->spinner()->isAnimating());
        QStringList rows;
        for (QPushButton* row : p.pane->resultButtons())
            rows << row->text();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(p.pane->errorLabel()->text(), c.error);
        EXPECT_EQ(p.pane->errorLabel()->isHidden(), c.error.isEmpty());
    }
}

TEST(WeatherPane, PickingAResultSelectsThatCityAndClearsTheSearch)
{
    WeatherPane p;
    ActionSwitch* location = switchTitled(p.pane.get(), QStringLiteral("Use my approximate location"));
    ASSERT_NE(location, nullptr);
    // Location is switched on first, so that picking a city has something to switch off.
    location->click();
    PaneHarness::pass();
    ASSERT_TRUE(p.data().useLocation);
    ASSERT_TRUE(location->isChecked());
    const City bergen = city(QStringLiteral("Bergen"), QStringLiteral("Vestland, Norway"));
    p.search(QStringLiteral("berg"));
    p.answer(QList<City>{city(QStringLiteral("Bergamo")), bergen});
    ASSERT_EQ(p.pane->resultButtons().size(), 2);
    EXPECT_FALSE(p.pane->resultsStack()->isHidden());

    p.pane->resultButtons()[1]->click();
    // Compares the whole city, subtitle included, not just its name.
    EXPECT_EQ(p.data().city, bergen);
    EXPECT_FALSE(p.data().useLocation);
    // Switching to location above sent no forecast request, so the single one counted here comes
    // from the pick.
    EXPECT_EQ(p.harness.forecast->requests.size(), 1u) << "the model refreshes for the new city";
    EXPECT_TRUE(p.pane->searchField()->text().isEmpty());
    // The list is empty at once, although the pressed row is still inside its own click. Deleting
    // the button there would destroy it while its signal is being delivered.
    EXPECT_TRUE(p.pane->resultButtons().isEmpty());
    EXPECT_TRUE(p.pane->resultsStack()->isHidden());
    EXPECT_EQ(p.pane->cityLabel()->text(), QStringLiteral("Bergen"));
    PaneHarness::pass(); // the pressed row is deleted only now
    EXPECT_FALSE(location->isChecked()) << "the switch shows the stored value";
}

// The results from the keyboard: Down from the field enters the list, the
// arrows move, Tab reaches the rows after Search, Return picks.
TEST(WeatherPane, AResultIsPickedFromTheKeyboard)
{
    WeatherPane p;
    p.pane->activateWindow();
    // Keyboard focus is reported only for the active window, so the focus checks would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.pane.get(), generousWaitMs));
    const City bergen = city(QStringLiteral("Bergen"), QStringLiteral("Vestland, Norway"));
    p.pane->searchField()->setFocus();
    p.search(QStringLiteral("berg"));
    p.answer(QList<City>{city(QStringLiteral("Bergamo")), bergen});
    // These pointers are good only until a row is picked, because picking clears the results; the
    // rows are not used after the Return below.
    const QList<QPushButton*> rows = p.pane->resultButtons();
    ASSERT_EQ(rows.size(), 2);

    QTest::keyClick(p.pane->searchField(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), rows[0]);
    // Up from the first row leaves the list and returns to the field, which is where the Tab
    // sequence then starts.
    QTest::keyClick(rows[0], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), p.pane->searchField());
    QTest::keyClick(p.pane->searchField(), Qt::Key_Tab);
    auto* searchButton = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(searchButton, nullptr);
    EXPECT_EQ(searchButton->text(), QStringLiteral("Search"));
    QTest::keyClick(searchButton, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), rows[0]) << "Tab reaches the results after Search";
    QTest::keyClick(rows[0], Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), rows[1]);
    QTest::keyClick(rows[1], Qt::Key_Return);
    EXPECT_EQ(p.data().city, bergen);
    EXPECT_TRUE(p.pane->resultButtons().isEmpty());
    // The row that had the focus is gone after the pick, so the focus has to land somewhere
    // useful: back in the field.
    EXPECT_EQ(QApplication::focusWidget(), p.pane->searchField());
}

TEST(WeatherPane, LocationSwitchAndUnitsStoreTheirFieldOnly)
{
    WeatherPane p;
    ActionSwitch* location = switchTitled(p.pane.get(), QStringLiteral("Use my approximate location"));
    ASSERT_NE(location, nullptr);
    SettingsData before = p.data();
    // A baseline to compare with, since building the pane may already have counted some. Neither
    // setting changed here may add an immediate apply.
    int applies = p.immediateApplies();
    location->click();
    EXPECT_EQ(p.data(), flipped(before, &SettingsData::useLocation));
    EXPECT_EQ(p.harness.location->requests, 1) << "a refresh for the location";
    EXPECT_EQ(p.immediateApplies(), applies);

    auto* units = p.pane->findChild<ActionSegmented*>();
    ASSERT_NE(units, nullptr);
    // Taken again because the location click has changed the settings; against the older copy two
    // fields would differ.
    before = p.data();
    QTest::mouseClick(units, Qt::LeftButton, {}, units->segmentRect(1).center());
    EXPECT_EQ(p.data(), flipped(before, &SettingsData::unitsCelsius));
    // The second click goes back to the first segment and must restore the settings exactly, so
    // the unit flag moves both ways and nothing else moves with it.
    QTest::mouseClick(units, Qt::LeftButton, {}, units->segmentRect(0).center());
    EXPECT_EQ(p.data(), before);
    EXPECT_EQ(p.immediateApplies(), applies);
}

} // namespace

#include "Services/Wait.h"
#include "Tarvo/Weather/DatabaseCityFinder.h"

namespace {

TEST(DatabaseCityFinder, OnlyTheNewestSearchAnswers)
{
    DatabaseCityFinder finder;
    // The outer optional tells whether the callback ran, the inner one whether that search had a
    // result. With a single optional, a failed search would look the same as one that never
    // answered.
    std::optional<std::optional<QList<City>>> first;
    std::optional<std::optional<QList<City>>> second;
    finder.find(QStringLiteral("Oslo"), [&](const std::optional<QList<City>>& cities) { first = cities; });
    finder.find(QStringLiteral("Bergen"), [&](const std::optional<QList<City>>& cities) { second = cities; });
    // Both searches read the city database on its thread, one after the
    // other (the first may have begun before it was superseded): seconds in
    // the checking build, more on a loaded machine.
    ASSERT_TRUE(waitUntil([&] { return second.has_value(); }, 2 * generousWaitMs));
    // Gives a late answer from the first search several turns of the loop to arrive before its
    // absence is checked.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(first.has_value()) << "the superseded search never answers";
    // An answer without a list means the search could not be done. The check on the first search
    // comes before this skip, so it is made even when there is no database.
    if (!second->has_value())
        GTEST_SKIP() << "the city database is not available here";
    ASSERT_FALSE((*second)->isEmpty());
    EXPECT_EQ((*second)->first().name, QStringLiteral("Bergen"));
}

} // namespace
