// The location fix against a fake position source: every way a request can
// end, the time-out, and one request at a time.
#include "Tarvo/Weather/LocationProvider.h"

#include <QCoreApplication>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>

#include <gtest/gtest.h>

namespace {

// A position source that reports only when a test tells it to. Its signals are emitted directly
// from deliver, deliverInvalid and fail, so a directly connected receiver has run by the time
// those return.
class FakeSource : public QGeoPositionInfoSource
{
public:
    explicit FakeSource(QObject* parent) : QGeoPositionInfoSource(parent) {}

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_error; }
    void startUpdates() override {}
    void stopUpdates() override {}
    // Only records the request. The time-out is never acted on, so a wait that ends by itself was
    // ended by the provider and not by the source.
    void requestUpdate(int timeout) override
    {
        ++requests;
        lastTimeout = timeout;
    }

    void deliver(double latitude, double longitude)
    {
        Q_EMIT positionUpdated(QGeoPositionInfo(QGeoCoordinate(latitude, longitude), QDateTime::currentDateTimeUtc()));
    }
    // A default-constructed position is invalid, which stands for a report that carries no place.
    void deliverInvalid() { Q_EMIT positionUpdated(QGeoPositionInfo()); }
    void fail(Error error)
    {
        // Stored before the signal goes out, so that a receiver asking error() already sees the
        // same value.
        m_error = error;
        Q_EMIT errorOccurred(error);
    }

    int requests = 0;
    // -1 means not asked yet, which keeps it apart from the 0 that one test expects.
    int lastTimeout = -1;

private:
    Error m_error = NoError;
};

struct Recorder
{
    QList<LocationProvider::Result> results;
    // The returned function holds a pointer to this recorder, so the recorder must neither move
    // nor go away while a request may still be answered.
    LocationProvider::Callback callback()
    {
        return [this](const LocationProvider::Result& r) { results.append(r); };
    }
};

// The second pass picks up what the first one only posted or set off.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class Location : public testing::Test
{
protected:
    // timeoutMs 0 fires on the next pass of the event loop: no real waiting.
    LocationProvider& provider(int timeoutMs = 60000)
    {
        // Replaces the provider of an earlier call. The new one is fully built before the old one
        // is destroyed, and a reference returned earlier is no longer valid after that.
        m_provider = std::make_unique<LocationProvider>(
            [this](QObject* parent) {
                // The source belongs to the parent handed in; the fixture only borrows the pointer
                // to drive it.
                source = new FakeSource(parent);
                return source;
            },
            timeoutMs);
        return *m_provider;
    }

    FakeSource* source = nullptr;
    QObject context;
    Recorder recorder;

private:
    // Declared last and so destroyed first, while the recorder and the context that its requests
    // refer to still exist.
    std::unique_ptr<LocationProvider> m_provider;
};

using Error = LocationProvider::LocationError;

} // namespace

TEST_F(Location, EachOutcomeOfARequest)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeSource&)> act;
        std::optional<Error> error; // none: located at 59.91, 10.75
    };
    // Only a refusal is reported as denied. A closed service, an unknown failure and an invalid
    // position all become unavailable, and the source's own time-out reads the same as the
    // provider's.
    const Case cases[] = {
        {"fix", [](FakeSource& s) { s.deliver(59.91, 10.75); }, std::nullopt},
        {"access refused", [](FakeSource& s) { s.fail(QGeoPositionInfoSource::AccessError); }, Error::denied},
        {"service closed", [](FakeSource& s) { s.fail(QGeoPositionInfoSource::ClosedError); }, Error::unavailable},
        {"unknown failure", [](FakeSource& s) { s.fail(QGeoPositionInfoSource::UnknownSourceError); }, Error::unavailable},
        {"source time-out", [](FakeSource& s) { s.fail(QGeoPositionInfoSource::UpdateTimeoutError); }, Error::timedOut},
        {"empty fix", [](FakeSource& s) { s.deliverInvalid(); }, Error::unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder local;
        // A new provider and source for each row, so the request count starts at zero and nothing
        // is left pending from the row before.
        LocationProvider& p = provider();
        p.currentLocation(&context, local.callback());
        ASSERT_TRUE(source);
        EXPECT_EQ(source->requests, 1);
        EXPECT_TRUE(p.isPending());
        c.act(*source);
        // The result is looked for only after the event loop has run, since a report need not
        // reach the callback at once.
        settle();
        ASSERT_EQ(local.results.size(), 1);
        EXPECT_FALSE(p.isPending());
        const LocationProvider::Result& r = local.results.first();
        EXPECT_FALSE(r.isCancelled());
        if (c.error) {
            EXPECT_EQ(r.error, c.error);
        } else {
            ASSERT_TRUE(r.coordinate);
            EXPECT_EQ(r.coordinate->latitude(), 59.91);
            EXPECT_EQ(r.coordinate->longitude(), 10.75);
        }
        // Later reports find no waiter.
        source->deliver(1, 2);
        settle();
        EXPECT_EQ(local.results.size(), 1);
    }
}

TEST_F(Location, MessagesSpeakOfThisDesktop)
{
    EXPECT_EQ(Error(Error::denied).errorDescription(),
              QStringLiteral("Location access is off. Choose a city instead, or enable it in system settings."));
    EXPECT_EQ(Error(Error::unavailable).errorDescription(),
              QStringLiteral("Your location could not be determined right now."));
    EXPECT_EQ(Error(Error::timedOut).errorDescription(), QStringLiteral("Location took too long. Choose a city instead."));
}

TEST_F(Location, TimeOutEndsTheWaitAndLateFixesAreDropped)
{
    // Never asked for a location; it exists only so that the default interval can be read back.
    LocationProvider defaults([](QObject*) { return nullptr; }, LocationProvider::defaultTimeoutMs);
    EXPECT_EQ(defaults.timeoutInterval(), 15000);

    LocationProvider& p = provider(0);
    p.currentLocation(&context, recorder.callback());
    // The provider passes its own limit on to the source as well. The fake ignores it, so the
    // time-out below comes from the provider's timer.
    EXPECT_EQ(source->lastTimeout, 0);
    settle();
    ASSERT_EQ(recorder.results.size(), 1);
    EXPECT_EQ(recorder.results[0].error, Error::timedOut);

    source->deliver(59.91, 10.75);
    settle();
    EXPECT_EQ(recorder.results.size(), 1);
}

TEST_F(Location, FixBeforeTheTimeOutWinsAndNoTimeOutFollows)
{
    LocationProvider& p = provider(0);
    p.currentLocation(&context, recorder.callback());
    // The fix comes in while the zero timer is already due but has not fired. The two rounds of
    // the loop below would give a timer left running the chance to add a second result.
    source->deliver(40.4168, -3.7038); // before the loop could fire the timer
    settle();
    settle();
    ASSERT_EQ(recorder.results.size(), 1);
    ASSERT_TRUE(recorder.results[0].coordinate);
    EXPECT_EQ(recorder.results[0].coordinate->latitude(), 40.4168);
}

TEST_F(Location, NewerRequestEndsTheEarlierOne)
{
    LocationProvider& p = provider();
    Recorder first;
    Recorder second;
    p.currentLocation(&context, first.callback());
    p.currentLocation(&context, second.callback());
    EXPECT_TRUE(first.results.isEmpty()); // not from inside the newer call
    settle();
    ASSERT_EQ(first.results.size(), 1);
    EXPECT_TRUE(first.results[0].isCancelled());
    EXPECT_TRUE(second.results.isEmpty());

    // One fix, two requests made: it goes to the newer one only, and the earlier one keeps its
    // single cancelled result.
    source->deliver(69.65, 18.96);
    settle();
    EXPECT_EQ(first.results.size(), 1);
    ASSERT_EQ(second.results.size(), 1);
    EXPECT_EQ(second.results[0].coordinate->latitude(), 69.65);
    EXPECT_EQ(source->requests, 2);
}

TEST_F(Location, CallbackMayAskAgain)
{
    LocationProvider& p = provider();
    Recorder again;
    // Asks again from inside its own answer. The provider must have finished with the first
    // request before it calls back, or its clean-up would wipe out the new one; isPending below
    // checks that.
    p.currentLocation(&context, [&](const LocationProvider::Result& r) {
        recorder.results.append(r);
        p.currentLocation(&context, again.callback());
    });
    source->fail(QGeoPositionInfoSource::ClosedError);
    settle();
    ASSERT_EQ(recorder.results.size(), 1);
    EXPECT_TRUE(p.isPending());
    source->deliver(1.5, 2.5);
    settle();
    ASSERT_EQ(again.results.size(), 1);
    EXPECT_EQ(again.results[0].coordinate->longitude(), 2.5);
}

TEST_F(Location, NoServiceOrNoCaller)
{
    // Without a source the answer is unavailable. It still comes through the event loop, so
    // nothing is recorded until settle has run.
    LocationProvider none([](QObject*) { return nullptr; }, 60000);
    none.currentLocation(&context, recorder.callback());
    EXPECT_TRUE(recorder.results.isEmpty());
    settle();
    ASSERT_EQ(recorder.results.size(), 1);
    EXPECT_EQ(recorder.results[0].error, Error::unavailable);

    LocationProvider& p = provider();
    Recorder gone;
    auto* caller = new QObject;
    p.currentLocation(caller, gone.callback());
    // The caller goes away before the fix arrives. Its callback must not run any more, yet the
    // request still has to end, so that the provider is not left pending.
    delete caller;
    source->deliver(1, 2);
    settle();
    EXPECT_TRUE(gone.results.isEmpty());
    EXPECT_FALSE(p.isPending());
}
