// City search and town names from the offline city database, and the naming
// rules that turn database hits into cities.
#include "Tarvo/Weather/CitySearch.h"
#include "Tarvo/Weather/GeocodingClient.h"
#include "support/Patience.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

#include <limits>

namespace {

using Place = GeocodingClient::Place;

// Every hit gets the coordinates 1.0 and 2.0, so only the names can tell two hits apart. The text
// is read as UTF-8, and an empty string stands for a part the database does not have.
Place place(const char* locality, const char* area, const char* country, const char* name = "")
{
    return {QString::fromUtf8(locality), QString::fromUtf8(area), QString::fromUtf8(country), QString::fromUtf8(name),
            1.0, 2.0};
}

} // namespace

TEST(Geocoding, NamingRulesForHits)
{
    const QString query = QStringLiteral("spring");
    // Seven hits become six cities. The fifth differs from the first only in case and is merged
    // into it, while another state or a missing state keeps a Springfield separate. The order of
    // the hits is kept.
    const QList<City> cities = GeocodingClient::cities(
        {
            place("Springfield", "Illinois", "United States"),
            place("Springfield", "", "United States"),
            place("", "", "", "Spring Lake"),
            place("Singapore", "Singapore", "Singapore"),
            place("springfield", "illinois", "united states"), // same key as the first
            place("Springfield", "Missouri", "United States"), // another state: another city
            place("", "", ""),                                 // nothing at all: the query
        },
        query);
    struct Expected
    {
        const char* name;
        const char* subtitle;
    };
    // The name is the locality, else the hit's own name, else the query. The subtitle joins the
    // area and country that are present. Singapore's area and country only repeat its name, so
    // they are dropped, and a subtitle left with nothing shows the query.
    const Expected expected[] = {
        {"Springfield", "Illinois, United States"},
        {"Springfield", "United States"},
        {"Spring Lake", "spring"},
        {"Singapore", "spring"},
        {"Springfield", "Missouri, United States"},
        {"spring", "spring"},
    };
    ASSERT_EQ(cities.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(cities[i].name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(cities[i].subtitle, QString::fromUtf8(expected[i].subtitle)) << i;
        EXPECT_EQ(cities[i].latitude, 1.0);
        EXPECT_EQ(cities[i].longitude, 2.0);
    }

    // Twelve towns that differ only in their area, 0 to 11, so none are merged and only the cap of
    // eight applies. The first eight stay, which makes the last one number 7.
    QList<Place> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(place("Town", QByteArray::number(i).constData(), "Land"));
    const QList<City> capped = GeocodingClient::cities(twelve, query);
    ASSERT_EQ(capped.size(), 8);
    EXPECT_EQ(capped.last().subtitle, QStringLiteral("7, Land"));
}

TEST(Geocoding, ShortQueriesAreNotSearched)
{
    struct Case
    {
        QString query;
        bool searchable;
    };
    // Length is counted after trimming and in letters as a reader sees them, not in code units. An
    // e followed by a combining accent is two units but one letter, so it is too short, while é
    // followed by e is two letters and long enough.
    const Case cases[] = {
        {QStringLiteral(" a "), false},
        {QStringLiteral("\n"), false},
        {QStringLiteral(""), false},
        {QStringLiteral("e\u0301"), false}, // one letter with a combining accent
        {QStringLiteral(" ab "), true},
        {QStringLiteral("\u00e9e"), true},
    };
    for (const Case& c : cases) {
        // The query is trimmed first, as isSearchable is given the trimmed text here. Untrimmed, "
        // a " would be three characters long.
        EXPECT_EQ(GeocodingClient::isSearchable(GeocodingClient::trimmedQuery(c.query)), c.searchable)
            << c.query.toStdString();
    }
    EXPECT_EQ(GeocodingClient::trimmedQuery(QStringLiteral(" \tab\n")), QStringLiteral("ab"));
    // searchNow applies the same limit to raw input: one letter between spaces gives an empty
    // list.
    EXPECT_TRUE(GeocodingClient::searchNow(QStringLiteral(" o ")).isEmpty());
}

TEST(Geocoding, KnownCitiesAreFound)
{
    struct Case
    {
        const char* query;
        const char* name;
        const char* subtitle;
        double latitude;
        double longitude;
    };
    // The rows vary what a match has to overlook: the case of oslo, the missing accents of Sao
    // Paulo, and the space and line break around São Paulo.
    const Case cases[] = {
        {"Madrid", "Madrid", "Spain", 40.42, -3.70},
        {"oslo", "Oslo", "Norway", 59.91, 10.75},
        {"Tromsø", "Tromsø", "Troms og Finnmark, Norway", 69.65, 18.96},
        {"Sao Paulo", "São Paulo", "Brazil", -23.55, -46.64},
        {" São Paulo\n", "São Paulo", "Brazil", -23.55, -46.64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        QString error;
        const QList<City> cities = GeocodingClient::searchNow(QString::fromUtf8(c.query), &error);
        EXPECT_TRUE(error.isEmpty());
        // The checks below read the first city, so an empty list has to end the test here.
        ASSERT_FALSE(cities.isEmpty());
        ASSERT_LE(cities.size(), GeocodingClient::maximumResults);
        EXPECT_EQ(cities[0].name, QString::fromUtf8(c.name));
        EXPECT_EQ(cities[0].subtitle, QString::fromUtf8(c.subtitle));
        // The expected coordinates are written to two decimals, and the tolerance of 0.01 covers
        // the digits left off.
        EXPECT_NEAR(cities[0].latitude, c.latitude, 0.01);
        EXPECT_NEAR(cities[0].longitude, c.longitude, 0.01);
    }
    // Finding no match is an ordinary empty list.
    EXPECT_TRUE(GeocodingClient::searchNow(QStringLiteral("Xqzvbnwk")).isEmpty());
}

// Names as people type them (and as the README tells them to): local names
// with or without their accents, German ue, oe and ae for ü, ö and ä, a
// trailing country or state, a US state's code with or without the comma,
// other scripts (from the system's translations).
TEST(Geocoding, CitiesAreFoundByTheNamesPeopleType)
{
    // The subtitles are compared whole, so each row also pins which town of that name is meant.
    // Paris comes out as the French or the Texan one depending only on what follows it, and TX has
    // to work like Texas.
    const struct
    {
        const char* query;
        const char* name;
        const char* subtitle;
    } rows[] = {
        {"Zürich", "Zurich", "Canton of Zurich, Switzerland"},
        {"zurich", "Zurich", "Canton of Zurich, Switzerland"},
        {"Zuerich", "Zurich", "Canton of Zurich, Switzerland"},
        {"München", "Munich", "Bavaria, Germany"},
        {"Munich", "Munich", "Bavaria, Germany"},
        {"Munchen", "Munich", "Bavaria, Germany"},
        {"Muenchen", "Munich", "Bavaria, Germany"},
        {"Köln", "Cologne", "North Rhine-Westphalia, Germany"},
        {"KÖLN", "Cologne", "North Rhine-Westphalia, Germany"},
        {"Koeln", "Cologne", "North Rhine-Westphalia, Germany"},
        {"Duesseldorf", "Düsseldorf", "North Rhine-Westphalia, Germany"},
        {"Washington DC", "Washington D.C.", "District of Columbia, United States of America"},
        {"Washington, DC", "Washington D.C.", "District of Columbia, United States of America"},
        {"Washington, D.C.", "Washington D.C.", "District of Columbia, United States of America"},
        {"Los Angeles CA", "Los Angeles", "California, United States of America"},
        {"Los Angeles, CA", "Los Angeles", "California, United States of America"},
        {"Paris TX", "Paris", "Texas, United States of America"},
        {"Springfield, IL", "Springfield", "Illinois, United States of America"},
        {"Kraków", "Krakow", "Lesser Poland Voivodeship, Poland"},
        {"Malmö", "Malmo", "Skåne County, Sweden"},
        {"Reykjavík", "Reykjavik", "Capital Region, Iceland"},
        {"Helsinki, Finland", "Helsinki", "Uusimaa, Finland"},
        {"Paris, Texas", "Paris", "Texas, United States of America"},
        {"paris , france", "Paris", "Île-de-France Region, France"},
        {"Москва", "Moscow", "Russia"},
        {"東京", "Tokyo", "Japan"},
        {"Αθήνα", "Athens", "Attica, Greece"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        const QList<City> cities = GeocodingClient::searchNow(QString::fromUtf8(row.query));
        // The expected town must come first, not merely somewhere in the list.
        ASSERT_FALSE(cities.isEmpty());
        EXPECT_EQ(cities[0].name, QString::fromUtf8(row.name));
        EXPECT_EQ(cities[0].subtitle, QString::fromUtf8(row.subtitle));
    }
    // A trailing place has to fit the town. When it does not, nothing is found, and the search
    // does not fall back to Helsinki in Finland.
    EXPECT_TRUE(GeocodingClient::searchNow(QStringLiteral("Helsinki, Texas")).isEmpty());
}

// Abbreviations spelt out, and every other name the database holds for a
// town in any language (the exonyms people still type), within the first
// four the search fields show.
TEST(Geocoding, AbbreviationsAndOtherNamesFindTheTown)
{
    // St. Petersburg stands here twice on purpose: the one query has to bring up both the Russian
    // and the American town. Only the end of the subtitle is compared, which leaves the region
    // open.
    const struct
    {
        const char* query;
        const char* name;
        const char* subtitleEnd;
    } rows[] = {
        {"St. Petersburg", "Saint Petersburg", "Russia"},
        {"St. Petersburg", "St. Petersburg", "United States of America"},
        {"Ft. Worth", "Fort Worth", "United States of America"},
        {"Ste-Foy", "Sainte-Foy-lès-Lyon", "France"},
        {"Kiev", "Kyiv", "Ukraine"},
        {"Moskau", "Moscow", "Russia"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        // A shorter list is no problem, since mid returns whatever entries there are.
        const QList<City> cities = GeocodingClient::searchNow(QString::fromUtf8(row.query)).mid(0, 4);
        const bool found = std::any_of(cities.begin(), cities.end(), [&](const City& city) {
            return city.name == QString::fromUtf8(row.name) && city.subtitle.endsWith(QString::fromUtf8(row.subtitleEnd));
        });
        // Gathers what was found as "name (subtitle)", so a failed row shows the actual hits and
        // not just false.
        QStringList listed;
        for (const City& city : cities)
            listed.append(city.name + QStringLiteral(" (") + city.subtitle + QLatin1Char(')'));
        EXPECT_TRUE(found) << listed.join(QStringLiteral("; ")).toStdString();
    }
    // The Russian city, far larger, comes first.
    const QList<City> petersburg = GeocodingClient::searchNow(QStringLiteral("St. Petersburg"));
    // The loop above accepts any of the first four places, so the order of the two towns needs
    // this separate check.
    ASSERT_FALSE(petersburg.isEmpty());
    EXPECT_TRUE(petersburg[0].subtitle.endsWith(QStringLiteral("Russia")));
}

TEST(Geocoding, NearestTownNamesAFix)
{
    struct Case
    {
        double latitude;
        double longitude;
        std::optional<QString> name;
    };
    // Only a fix with a town near enough gets a name, so open sea and ice give none. Neither does
    // a latitude beyond 90 or one that is not a number.
    const Case cases[] = {
        {59.91, 10.75, QStringLiteral("Oslo")},
        {40.4168, -3.7038, QStringLiteral("Madrid")},
        {69.6496, 18.956, QStringLiteral("Tromsø")},
        {-23.55, -46.63, QStringLiteral("São Paulo")},
        {0.0, -140.0, std::nullopt},  // the middle of the Pacific
        {-75.0, 0.0, std::nullopt},   // the Antarctic ice
        {91.0, 0.0, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeocodingClient::nearestCityName(c.latitude, c.longitude), c.name) << c.latitude << "," << c.longitude;
}

TEST(Geocoding, NameForAFixArrivesOnTheMainThread)
{
    QObject context;
    // Two layers: the outer optional tells whether the callback has run, the inner one whether a
    // town was found. With a single layer, no answer yet and no town would look the same.
    std::optional<std::optional<QString>> answer;
    QThread* thread = nullptr;
    GeocodingClient::cityName(59.91, 10.75, &context, [&](const std::optional<QString>& name) {
        answer = name;
        thread = QThread::currentThread();
    });
    // The callback must not run inside cityName itself, even if the name could be had at once.
    EXPECT_FALSE(answer.has_value());
    // qWaitFor keeps the event loop running while it waits, and the answer needs that loop to
    // arrive on this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, generousWaitMs));
    EXPECT_EQ(*answer, QStringLiteral("Oslo"));
    EXPECT_EQ(thread, QThread::currentThread());
}

TEST(Geocoding, NewerSearchSupersedesTheOlder)
{
    CitySearch search;
    // The spies are attached before the first search, so no signal can be missed.
    QSignalSpy finished(&search, &CitySearch::finished);
    QSignalSpy failed(&search, &CitySearch::failed);

    search.search(QStringLiteral("Madrid"));
    // Started before the event loop has run again, so the first search is still unanswered when
    // this one replaces it.
    search.search(QStringLiteral("Tromsø"));
    EXPECT_TRUE(search.isSearching());
    ASSERT_TRUE(finished.wait(generousWaitMs));
    // Let a late answer of the first search arrive if it were going to.
    std::atomic_bool drained = false;
    GeocodingClient::runOnDatabaseThread([&] { drained = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return drained.load(); }, generousWaitMs));
    // Delivers whatever has been posted to this thread by now, so a stray second answer would show
    // up in the count below.
    QCoreApplication::processEvents();

    ASSERT_EQ(finished.size(), 1);
    // The first index picks the emission, the second its argument: the query, then the cities. The
    // query shows which of the two searches was answered.
    EXPECT_EQ(finished[0][0].toString(), QStringLiteral("Tromsø"));
    const auto cities = finished[0][1].value<QList<City>>();
    ASSERT_FALSE(cities.isEmpty());
    EXPECT_EQ(cities[0].name, QStringLiteral("Tromsø"));
    EXPECT_FALSE(search.isSearching());
    EXPECT_TRUE(failed.isEmpty());

    // Too short: an empty answer, still from the event loop.
    search.search(QStringLiteral("T"));
    // Still one right after the call: even an answer known at once is not emitted from inside
    // search, so a caller never gets it before search returns.
    EXPECT_EQ(finished.size(), 1);
    ASSERT_TRUE(finished.wait(generousWaitMs));
    EXPECT_TRUE(finished[1][1].value<QList<City>>().isEmpty());

    // Cancelled: no answer at all.
    search.search(QStringLiteral("Oslo"));
    search.cancel();
    std::atomic_bool done = false;
    GeocodingClient::runOnDatabaseThread([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, generousWaitMs));
    QCoreApplication::processEvents();
    // The two are the answers for Tromsø and for the short T. Oslo, cancelled before the loop ran,
    // adds none.
    EXPECT_EQ(finished.size(), 2);
}
