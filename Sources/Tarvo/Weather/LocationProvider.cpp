#include "Tarvo/Weather/LocationProvider.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QGeoPositionInfo>
#include <QVariantMap>

namespace {

// Without the location service on the system bus, the positioning plugin
// still loads but never answers: the user would wait the whole time-out to
// be told it took too long, instead of hearing at once that there is none.
bool locationServiceExists()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString service = QStringLiteral("org.freedesktop.GeoClue2");
    const QDBusReply<bool> running = bus.interface()->isServiceRegistered(service);
    if (running.isValid() && running.value())
        return true;
    const QDBusReply<QStringList> startable = bus.interface()->activatableServiceNames();
    return startable.isValid() && startable.value().contains(service);
}

} // namespace

QString LocationProvider::LocationError::errorDescription() const
{
    switch (m_value) {
    case denied:
        return QStringLiteral("Location access is off. Choose a city instead, or enable it in system settings.");
    case unavailable:
        return QStringLiteral("Your location could not be determined right now.");
    case timedOut:
        return QStringLiteral("Location took too long. Choose a city instead.");
    }
    return {};
}

LocationProvider::LocationProvider(QObject* parent)
    : LocationProvider(&LocationProvider::createSystemSource, defaultTimeoutMs, parent)
{
}

LocationProvider::LocationProvider(SourceFactory factory, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(Result::failed(LocationError::timedOut)); });
}

LocationProvider::~LocationProvider() = default;

QGeoPositionInfoSource* LocationProvider::createSystemSource(QObject* parent)
{
    if (!locationServiceExists())
        return nullptr;
    QVariantMap parameters;
    parameters.insert(QStringLiteral("desktopId"), QStringLiteral("tarvo"));
    QGeoPositionInfoSource* source = QGeoPositionInfoSource::createSource(QStringLiteral("geoclue2"), parameters, parent);
    if (source) {
        // Wi-Fi and address-based positioning: town-level, fast, no GPS warm-up.
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
    }
    return source;
}

QGeoPositionInfoSource* LocationProvider::source()
{
    // Made on first request, not at construction: connecting to the location
    // service is left until the user actually follows their location. With
    // no service yet, the next request looks again.
    if (!m_source && m_factory) {
        m_source = m_factory(this);
        if (m_source) {
            connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationProvider::onPositionUpdated);
            connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &LocationProvider::onErrorOccurred);
        }
    }
    return m_source;
}

void LocationProvider::currentLocation(QObject* context, Callback done)
{
    if (m_done) {
        // The earlier caller hears of it from the event loop, not from inside
        // this call, so it may ask again without tripping over this request.
        m_timeout.stop();
        deliverLater(m_context, std::move(m_done), Result::cancelled());
        m_done = nullptr;
        m_context.clear();
    }

    QGeoPositionInfoSource* positions = source();
    if (!positions) {
        // No location service at all (no plugin, no GeoClue, no system bus).
        deliverLater(context, std::move(done), Result::failed(LocationError::unavailable));
        return;
    }

    m_context = context;
    m_done = std::move(done);
    m_timeout.start();
    positions->requestUpdate(m_timeout.interval());
}

void LocationProvider::deliverLater(QPointer<QObject> context, Callback done, const Result& result)
{
    QMetaObject::invokeMethod(
        this,
        [context, done = std::move(done), result] {
            if (context)
                done(result);
        },
        Qt::QueuedConnection);
}

void LocationProvider::finish(const Result& result)
{
    m_timeout.stop();
    if (!m_done)
        return;
    // Cleared before the call: the callback may well ask again.
    Callback done = std::move(m_done);
    m_done = nullptr;
    const QPointer<QObject> context = m_context;
    m_context.clear();
    if (context)
        done(result);
}

void LocationProvider::onPositionUpdated(const QGeoPositionInfo& info)
{
    if (!m_done)
        return;
    if (info.isValid() && info.coordinate().isValid())
        finish(Result::located(info.coordinate()));
    else
        finish(Result::failed(LocationError::unavailable));
}

void LocationProvider::onErrorOccurred(QGeoPositionInfoSource::Error error)
{
    if (!m_done)
        return;
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        finish(Result::failed(LocationError::denied));
        break;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        finish(Result::failed(LocationError::timedOut));
        break;
    case QGeoPositionInfoSource::ClosedError:
    case QGeoPositionInfoSource::UnknownSourceError:
        finish(Result::failed(LocationError::unavailable));
        break;
    case QGeoPositionInfoSource::NoError:
        break;
    }
}
