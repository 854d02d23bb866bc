// The forecast path of the weather refresh on the real client, against a
// local server: what the model hears for an answer, a failure and a
// superseded request.
#include "Tarvo/App/MetNorwaySource.h"
#include "App/Fakes.h"
#include "core/Clock.h"
#include "support/LocalHttpServer.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kForecastPath = QStringLiteral("/weatherapi/locationforecast/2.0/compact");

// A failed open is recorded but does not stop the test, as a fatal assertion cannot be used in a
// function that returns a value; the body is then empty.
QByteArray osloForecast()
{
    QFile file(QStringLiteral(TARVO_TEST_SOURCE_DIR "/Tests/Weather/fixtures/compact-oslo.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

struct MetNorwayPath : ::testing::Test
{
    LocalHttpServer server;
    std::unique_ptr<MetNorwaySource> source;

    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        QUrl base = server.url(QStringLiteral("/"));
        // Drops the "/" so that the base is only scheme, host and port, and the client adds the
        // whole path itself.
        base.setPath(QString());
        source = std::make_unique<MetNorwaySource>(Clock::system(), base);
    }

    // Turns the callback into a return value by running the event loop until it fires. After ten
    // seconds without an answer the result is empty, so callers check it before reading.
    std::optional<ForecastSource::Result> ask()
    {
        std::optional<ForecastSource::Result> result;
        source->forecast(59.91, 10.75, QStringLiteral("Oslo"), [&](const ForecastSource::Result& r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));
        return result;
    }
};

TEST_F(MetNorwayPath, AnswerAndFailuresReachTheRefreshAsItExpectsThem)
{
    // The body is valid JSON, so it is the status that has to make this request fail.
    server.setJson(kForecastPath, "{}", 503);
    std::optional<ForecastSource::Result> failed = ask();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->snapshot);
    EXPECT_EQ(failed->failure.kind, ForecastSource::Failure::badStatus);
    EXPECT_EQ(failed->failure.message, QStringLiteral("The weather service returned 503."));

    server.setJson(kForecastPath, osloForecast());
    std::optional<ForecastSource::Result> ok = ask();
    ASSERT_TRUE(ok && ok->snapshot);
    EXPECT_EQ(ok->snapshot->cityName, QStringLiteral("Oslo"));
}

TEST_F(MetNorwayPath, CancelledRequestEndsAsCancelled)
{
    LocalHttpServer::Response stalled;
    stalled.stall = true;
    server.setRoute(kForecastPath, stalled);
    std::optional<ForecastSource::Result> result;
    source->forecast(59.91, 10.75, QStringLiteral("Oslo"), [&](const ForecastSource::Result& r) { result = r; });
    // Cancelling only after the server has counted the request makes sure it is in flight, and the
    // stall keeps it from being answered first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hits(kForecastPath) == 1; }, 10'000));
    source->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));
    EXPECT_EQ(result->failure.kind, ForecastSource::Failure::cancelled);
}

TEST_F(MetNorwayPath, ModelRefreshPublishesTheServedForecast)
{
    server.setJson(kForecastPath, osloForecast());
    ModelHarness h;
    SettingsData d;
    d.hasOnboarded = true;
    // The harness's fakes, but the real forecast client.
    AppModelParts parts = h.parts(d);
    // Must come before the model takes the parts. The fixture's source is null from here on, so
    // ask() cannot be used later in this test.
    parts.forecast = std::move(source);
    auto model = std::make_unique<AppModel>(std::move(parts));
    model->refreshWeather();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->weatherLoading(); }, 10'000));
    ASSERT_TRUE(model->weather());
    // The served body is the Oslo fixture, so the name comes from the city asked for, not from the
    // answer.
    EXPECT_EQ(model->weather()->cityName, QStringLiteral("Madrid"));
    EXPECT_FALSE(model->weatherError());
    // The default city's coordinates, rounded to two decimals.
    EXPECT_TRUE(server.requests().front().target.contains("lat=40.4200&lon=-3.7000"));
}

} // namespace
