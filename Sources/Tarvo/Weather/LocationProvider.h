#pragma once

#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// Where is this computer, roughly, right now? One location fix at about
// kilometre accuracy from the desktop's location service (GeoClue, through
// Qt Positioning), or a failure the user can read. A request never waits
// longer than the time-out, and there is only ever one: a newer request ends
// the older one as cancelled, so no caller is left waiting.
class LocationProvider : public QObject
{
    Q_OBJECT

public:
    class LocationError
    {
    public:
        enum Case { denied, unavailable, timedOut };

        constexpr LocationError(Case c) : m_value(c) {}
        constexpr Case value() const { return m_value; }
        QString errorDescription() const;

        friend constexpr bool operator==(LocationError a, LocationError b) { return a.m_value == b.m_value; }

    private:
        Case m_value;
    };

    // Exactly one of: a coordinate, an error, or cancelled.
    struct Result
    {
        std::optional<QGeoCoordinate> coordinate;
        std::optional<LocationError> error;

        bool isCancelled() const { return !coordinate && !error; }
        static Result located(const QGeoCoordinate& c) { return {c, std::nullopt}; }
        static Result failed(LocationError e) { return {std::nullopt, e}; }
        static Result cancelled() { return {}; }
    };

    using Callback = std::function<void(const Result&)>;
    // Makes the position source on first use; may give null when there is
    // no location service at all. Tests hand in a fake source.
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    static constexpr int defaultTimeoutMs = 15000;

    explicit LocationProvider(QObject* parent = nullptr);
    LocationProvider(SourceFactory factory, int timeoutMs, QObject* parent = nullptr);
    ~LocationProvider() override;

    // Asks for one fix. done is called exactly once, on the main thread, and
    // not at all if context is destroyed first. A request still pending is
    // ended as cancelled first.
    void currentLocation(QObject* context, Callback done);

    bool isPending() const { return bool(m_done); }
    int timeoutInterval() const { return m_timeout.interval(); }

    // The production source: GeoClue, asked for network-based positioning;
    // null when the service is not on the system bus.
    static QGeoPositionInfoSource* createSystemSource(QObject* parent);

private:
    QGeoPositionInfoSource* source();
    void finish(const Result& result);
    void deliverLater(QPointer<QObject> context, Callback done, const Result& result);
    void onPositionUpdated(const QGeoPositionInfo& info);
    void onErrorOccurred(QGeoPositionInfoSource::Error error);

    SourceFactory m_factory;
    QGeoPositionInfoSource* m_source = nullptr;
    QTimer m_timeout;
    QPointer<QObject> m_context;
    Callback m_done;
};
