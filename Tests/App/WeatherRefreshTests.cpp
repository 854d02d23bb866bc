/*
 * Drives the weather refresh of AppModel through ModelHarness, whose fake location, geocoder and
 * forecast sources hold requests until a test answers them. A refresh starts from the stored city,
 * or first asks for a location fix and a place name, and then requests a forecast. A success
 * reaches the model, the settings, the cache file and the overlay, while a failure falls back to
 * the cache file and then to the forecast already shown. Answers to a cancelled or superseded
 * refresh must leave all of this alone. The model has to be made before a test touches it.
 */
#include "App/Fakes.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kDenied = QStringLiteral("Location access is off. Choose a city instead, or enable it in system settings.");
const QString kTimedOut = QStringLiteral("Location took too long. Choose a city instead.");
const QString kNoConnection = QStringLiteral("No connection. Showing the last forecast.");

void makeModel(ModelHarness& h, bool useLocation, std::optional<WeatherSnapshot> lastWeather = std::nullopt)
{
    SettingsData d;
    d.hasOnboarded = true;
    d.useLocation = useLocation;
    // Four decimals here make the rounding visible: the request goes out with 59.91 and 10.75.
    d.city = City{QStringLiteral("Oslo"), QStringLiteral("Norway"), 59.9139, 10.7522};
    d.lastWeather = lastWeather;
    h.make(d, {QStringLiteral("/usr/bin/tarvo"), QStringLiteral("--skip-onboarding")});
}

// Opening for writing replaces the old contents, and the file is closed on return, so the model
// reads complete bytes afterwards. A failed ASSERT leaves this helper only; the calling test goes
// on.
void writeCache(ModelHarness& h, const QByteArray& bytes)
{
    QFile file(h.cachePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct WeatherRefresh : ::testing::Test
{
    ModelHarness h;

    void make(bool useLocation, std::optional<WeatherSnapshot> lastWeather = std::nullopt)
    {
        makeModel(h, useLocation, std::move(lastWeather));
    }

    // The leading :: is needed because this member hides the free function of the same name;
    // without it the call would not find the version taking a harness.
    void writeCache(const QByteArray& bytes) { ::writeCache(h, bytes); }

    // A file that cannot be opened gives nullopt, which then fails the comparison with the
    // expected snapshot instead of stopping the test.
    std::optional<WeatherSnapshot> readCache()
    {
        QFile file(h.cachePath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return WeatherSnapshot::decode(file.readAll());
    }
};

TEST_F(WeatherRefresh, SuccessPublishesStoresCachesAndApplies)
{
    make(false);
    h.model->refreshWeather();
    EXPECT_TRUE(h.model->weatherLoading());
    EXPECT_FALSE(h.model->weatherError());
    ASSERT_EQ(h.forecast->requests.size(), 1u);
    EXPECT_DOUBLE_EQ(h.forecast->requests.front().latitude, 59.91);
    EXPECT_DOUBLE_EQ(h.forecast->requests.front().longitude, 10.75);
    EXPECT_EQ(h.forecast->requests.front().cityName, QStringLiteral("Oslo"));

    const WeatherSnapshot fresh = snapshot(WeatherKind::rain, 2.0, 5.0);
    // The forecast must be announced before the error. The error signal comes on success too,
    // although the error was empty before and stays empty.
    QStringList order;
    QObject::connect(h.model.get(), &AppModel::weatherChanged, [&] { order << QStringLiteral("weather"); });
    QObject::connect(h.model.get(), &AppModel::weatherErrorChanged, [&] { order << QStringLiteral("error"); });
    h.forecast->succeed(fresh);

    EXPECT_EQ(h.model->weather(), fresh);
    EXPECT_EQ(h.settings->data().lastWeather, fresh);
    EXPECT_EQ(readCache(), fresh);
    EXPECT_FALSE(h.model->weatherLoading());
    EXPECT_FALSE(h.model->weatherError());
    EXPECT_EQ(order, (QStringList{QStringLiteral("weather"), QStringLiteral("error")}));
    EXPECT_EQ(h.overlay->applies, 1);
    EXPECT_EQ(h.overlay->last.effect, EffectID::rain);
    // The 5.0 given to snapshot() above has to arrive here unchanged as the overlay's wind.
    EXPECT_DOUBLE_EQ(h.overlay->last.wind, 5.0);
}

TEST_F(WeatherRefresh, ASupersededRefreshChangesNothing)
{
    make(false);
    h.model->refreshWeather();
    h.model->refreshWeather();
    EXPECT_GE(h.forecast->cancels, 2);
    // Cancelling does not stop the fake from delivering, so the model itself must recognise that
    // this answer belongs to an older refresh. Loading stays on because the second request is
    // still open.
    auto first = h.forecast->takeFront();
    first.done(ForecastSource::Result{snapshot(WeatherKind::fog), {}}); // arrives late
    EXPECT_FALSE(h.model->weather());
    EXPECT_TRUE(h.model->weatherLoading());
    EXPECT_EQ(h.overlay->applies, 0);

    const WeatherSnapshot second = snapshot(WeatherKind::snow);
    h.forecast->succeed(second);
    EXPECT_EQ(h.model->weather(), second);
    EXPECT_FALSE(h.model->weatherLoading());
}

// A cancelled request ends without an error, without an overlay update and with loading still on.
// Cancellation normally means that a newer refresh has taken over, and clearing the flag here
// would hide that one's progress.
TEST_F(WeatherRefresh, CancelledFailureEndsSilently)
{
    make(false);
    h.model->refreshWeather();
    h.forecast->fail(ForecastSource::Failure::cancelled, QStringLiteral("cancelled"));
    EXPECT_TRUE(h.model->weatherLoading());
    EXPECT_FALSE(h.model->weatherError());
    EXPECT_EQ(h.overlay->applies, 0);
}

TEST_F(WeatherRefresh, LocatedPlaceBecomesTheCity)
{
    make(true);
    h.model->refreshWeather();
    ASSERT_EQ(h.location->pending.size(), 1u);
    // 0.125 is exact in binary, so this is a true tie: it must round away from zero to 0.13, and
    // -0.125 to -0.13. Rounding half to even would give 0.12.
    h.location->locate(0.125, -0.125);
    // Without a place name from the geocoder, both name and subtitle fall back to a fixed text,
    // and the refresh still goes on to the forecast.
    h.geocoder->answer(std::nullopt);
    const City& city = h.settings->data().city;
    EXPECT_EQ(city.name, QStringLiteral("Current location"));
    EXPECT_EQ(city.subtitle, QStringLiteral("Current location"));
    EXPECT_DOUBLE_EQ(city.latitude, 0.13);
    EXPECT_DOUBLE_EQ(city.longitude, -0.13);
    ASSERT_EQ(h.forecast->requests.size(), 1u);
    EXPECT_DOUBLE_EQ(h.forecast->requests.front().latitude, 0.13);
    EXPECT_DOUBLE_EQ(h.forecast->requests.front().longitude, -0.13);
    EXPECT_EQ(h.forecast->requests.front().cityName, QStringLiteral("Current location"));

    // A failed forecast still leaves the located city stored.
    h.forecast->fail(ForecastSource::Failure::offline, kNoConnection);
    EXPECT_DOUBLE_EQ(h.settings->data().city.latitude, 0.13);
}

// The user chose a city while a location fix was pending: whatever the old
// refresh hears later, it must not overwrite the choice.
TEST(WeatherRefreshCancel, ALateFixNeverOverwritesTheChosenCity)
{
    const City bergen{QStringLiteral("Bergen"), QStringLiteral("Norway"), 60.39, 5.32};
    // Two orders are tried. With false, the fix itself arrives after the choice; with true, the
    // fix is in already and the geocoder's "Paris" arrives after it.
    for (const bool fixBeforeChoice : {false, true}) {
        ModelHarness h;
        makeModel(h, true);
        h.model->refreshWeather();
        if (fixBeforeChoice)
            h.location->locate(48.85, 2.35); // the geocoder is still working when the user chooses
        h.model->selectCity(bergen);
        if (fixBeforeChoice)
            h.geocoder->answer(QStringLiteral("Paris"));
        else
            h.location->locate(48.85, 2.35);
        // A late fix must not even start a geocoder lookup, since its answer would be one more
        // chance to overwrite the city.
        EXPECT_TRUE(h.geocoder->pending.empty());
        EXPECT_EQ(h.settings->data().city, bergen) << fixBeforeChoice;
        EXPECT_FALSE(h.settings->data().useLocation);
        // The single request is Bergen's, so the abandoned refresh sent none. It is unanswered,
        // which is why loading is still on below.
        ASSERT_EQ(h.forecast->requests.size(), 1u) << fixBeforeChoice;
        EXPECT_EQ(h.forecast->requests.front().cityName, QStringLiteral("Bergen"));
        EXPECT_TRUE(h.model->weatherLoading());
    }
}

TEST_F(WeatherRefresh, OfflineFallsBackToTheCacheFileFirst)
{
    make(false);
    const WeatherSnapshot cached = snapshot(WeatherKind::fog);
    writeCache(*cached.encoded());
    h.model->start();
    h.model->refreshWeather();
    // With this one out of the queue, the next answer goes to the refresh made by the test.
    h.forecast->requests.pop_front(); // start-up's, superseded
    const WeatherSnapshot shown = snapshot(WeatherKind::storm);
    h.forecast->succeed(shown);
    // The success above also wrote the storm to the cache file. Without this second write both
    // sources would hold the storm, and the test could not tell which one the fallback used.
    writeCache(*cached.encoded()); // a cache that differs from the forecast shown

    h.model->refreshWeather();
    h.forecast->fail(ForecastSource::Failure::offline, kNoConnection);
    EXPECT_EQ(h.model->weather(), cached);
    EXPECT_EQ(h.model->weatherError(), AppModel::offlineText);
    EXPECT_FALSE(h.model->weatherLoading());
    EXPECT_EQ(h.settings->data().lastWeather, shown); // the fallback is not stored
}

// With no usable cache the model keeps the forecast it has, but still publishes it and applies the
// overlay once more, so listeners run although the value is the same.
TEST_F(WeatherRefresh, OfflineWithAnUnreadableCacheRepublishesTheForecastShown)
{
    const WeatherSnapshot shown = snapshot(WeatherKind::clear);
    make(false, shown);
    h.model->start();
    h.scheduler.advance(0.0);   // the desktop's build takes a few turns
    writeCache("not json");
    h.model->refreshWeather();
    h.forecast->requests.pop_front();
    int published = 0;
    // Connected after start-up so that only the fallback's signal is counted.
    QObject::connect(h.model.get(), &AppModel::weatherChanged, [&] { ++published; });
    // Start-up may have applied the overlay already, so the check below is relative to this count.
    const int applies = h.overlay->applies;
    h.forecast->fail(ForecastSource::Failure::offline, kNoConnection);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(h.model->weather(), shown);
    EXPECT_EQ(h.model->weatherError(), AppModel::offlineText);
    EXPECT_EQ(h.overlay->applies, applies + 1);
}

// "Offline" only when the service could not be reached; a service that
// answered with an error, too late or with something unreadable is named,
// with the last forecast still shown.
TEST(WeatherRefreshFailure, FailuresOtherThanNoConnectionAreNamedOverTheLastForecast)
{
    const QString named = QStringLiteral(" Showing the last forecast.");
    const struct
    {
        ForecastSource::Failure::Kind kind;
        QString message;
        // The text the model must give. For offline the source's message is replaced by
        // offlineText; the others keep their own and get the suffix, as in "The weather service
        // returned 500. Showing the last forecast."
        QString shown;
    } cases[] = {
        {ForecastSource::Failure::offline, kNoConnection, AppModel::offlineText},
        {ForecastSource::Failure::badStatus, QStringLiteral("The weather service returned 500."),
         QStringLiteral("The weather service returned 500.") + named},
        {ForecastSource::Failure::timedOut, QStringLiteral("The weather service did not answer in time."),
         QStringLiteral("The weather service did not answer in time.") + named},
        {ForecastSource::Failure::badData,
         QStringLiteral("The weather service's answer was not a valid HTTP answer."),
         QStringLiteral("The weather service's answer was not a valid HTTP answer.") + named},
        {ForecastSource::Failure::noData, QStringLiteral("No forecast data was available."),
         QStringLiteral("No forecast data was available.") + named},
    };
    const WeatherSnapshot cached = snapshot(WeatherKind::fog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ModelHarness h;
        makeModel(h, false);
        // The settings hold no forecast and the model is not started, so the fog can come only
        // from this file, read when the request fails.
        writeCache(h, *cached.encoded());
        h.model->refreshWeather();
        h.forecast->fail(c.kind, c.message);
        EXPECT_EQ(h.model->weather(), cached);
        EXPECT_EQ(h.model->weatherError(), c.shown);
    }
}

// With neither a cache file nor a stored forecast, the message comes out bare: the suffix would
// promise a forecast that is not there. Loading ends, and the overlay is still applied once,
// unlike after a cancellation.
TEST_F(WeatherRefresh, OfflineWithNothingToShowGivesTheFailuresOwnMessage)
{
    make(false);
    h.model->refreshWeather();
    h.forecast->fail(ForecastSource::Failure::badStatus, QStringLiteral("The weather service returned 503."));
    EXPECT_FALSE(h.model->weather());
    EXPECT_EQ(h.model->weatherError(), QStringLiteral("The weather service returned 503."));
    EXPECT_FALSE(h.model->weatherLoading());
    EXPECT_EQ(h.overlay->applies, 1);
}

// Location messages are passed on word for word, with no suffix even when the cached forecast is
// shown, because they tell the user what to do next.
TEST(WeatherRefreshLocation, FailuresSayWhatHappenedEvenWithAForecastToShow)
{
    struct Case
    {
        LocationSource::Failure::Kind kind;
        QString message;
        bool cached;
    };
    const Case cases[] = {
        {LocationSource::Failure::denied, kDenied, false},
        {LocationSource::Failure::denied, kDenied, true},
        {LocationSource::Failure::timedOut, kTimedOut, true},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        makeModel(h, true);
        const WeatherSnapshot cached = snapshot(WeatherKind::snow);
        if (c.cached)
            writeCache(h, *cached.encoded());
        h.model->refreshWeather();
        h.location->fail(c.kind, c.message);
        EXPECT_EQ(h.model->weatherError(), c.message) << qPrintable(c.message) << c.cached;
        EXPECT_FALSE(h.model->weatherLoading());
        if (c.cached)
            EXPECT_EQ(h.model->weather(), cached); // the last forecast still shows
        else
            EXPECT_FALSE(h.model->weather());
        // A failed fix does not fall back to a request for the stored city: no forecast is asked
        // for, and Oslo stays in the settings.
        EXPECT_TRUE(h.forecast->requests.empty());
        EXPECT_EQ(h.settings->data().city.name, QStringLiteral("Oslo"));
    }
}

// Same rule as for a cancelled forecast, one stage earlier: loading stays on and no error appears.
TEST_F(WeatherRefresh, CancelledLocationRequestEndsSilently)
{
    make(true);
    h.model->refreshWeather();
    h.location->fail(LocationSource::Failure::cancelled, {});
    EXPECT_TRUE(h.model->weatherLoading());
    EXPECT_FALSE(h.model->weatherError());
}

} // namespace

// The location line names the place of the forecast on show, not the city chosen, so that Oslo's
// weather never appears under Sydney's name.
TEST_F(WeatherRefresh, AForecastKeptFromElsewhereShowsItsOwnPlace)
{
    make(false);
    h.model->refreshWeather();
    h.forecast->succeed(snapshot(WeatherKind::snow));
    EXPECT_EQ(h.model->locationLine(), QStringLiteral("Oslo"));

    // The service fails for the new place: Oslo's forecast stays, under Oslo.
    h.model->selectCity(City{QStringLiteral("Sydney"), QStringLiteral("Australia"), -33.8688, 151.2093});
    // Choosing a city starts a refresh by itself. Older requests are dropped until Sydney's is in
    // front, where fail() takes it; if there is none, the queue runs empty and the ASSERT stops
    // the test.
    while (!h.forecast->requests.empty() && h.forecast->requests.front().cityName != QStringLiteral("Sydney"))
        h.forecast->requests.pop_front();
    ASSERT_FALSE(h.forecast->requests.empty());
    h.forecast->fail(ForecastSource::Failure::badStatus, QStringLiteral("The weather service returned 503."));
    ASSERT_TRUE(h.model->weather());
    EXPECT_EQ(h.model->weather()->cityName, QStringLiteral("Oslo"));
    EXPECT_EQ(h.model->locationLine(), QStringLiteral("Oslo"));

    // snapshot() describes Oslo unless told otherwise, so name and coordinates are set here. The
    // coordinates are Sydney's rounded to two decimals, as a request carries them: -33.8688
    // becomes -33.87.
    WeatherSnapshot sydney = snapshot(WeatherKind::clear);
    sydney.cityName = QStringLiteral("Sydney");
    sydney.latitude = -33.87;
    sydney.longitude = 151.21;
    h.model->refreshWeather();
    h.forecast->succeed(sydney);
    EXPECT_EQ(h.model->locationLine(), QStringLiteral("Sydney"));
}
