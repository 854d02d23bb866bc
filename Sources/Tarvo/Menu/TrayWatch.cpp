#include "Tarvo/Menu/TrayWatch.h"

#include "platform/x11/X11Display.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>


namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

// Whether the watcher has a host that shows its items.
QDBusMessage hostQuestion()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

} // namespace

TrayWatch::TrayWatch(X11Display* display, QObject* parent)
    : QObject(parent)
    , m_display(display)
{
    watchX11Tray();
    watchStatusNotifierHost();
}

TrayWatch::~TrayWatch() = default;

void TrayWatch::seen(bool& kind)
{
    const bool before = present();
    kind = true;
    if (!before)
        Q_EMIT arrived();
}

void TrayWatch::watchStatusNotifierHost()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The watcher may start after the application, and its host after the
    // watcher: both are asked about again when they say they are there.
    auto* services = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(services, &QDBusServiceWatcher::serviceRegistered, this, &TrayWatch::askStatusNotifierHost);
    bus.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(askStatusNotifierHost()));
    // Asked at once, as Qt itself does when the item is made, so that a
    // tray already running counts from the start.
    if (!bus.interface()->isServiceRegistered(watcherService).value())
        return;
    const QDBusMessage reply = bus.call(hostQuestion());
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool())
        m_statusNotifierHost = true;
}

void TrayWatch::askStatusNotifierHost()
{
    if (m_statusNotifierHost)
        return;
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(hostQuestion()), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!reply.isError() && reply.value().variant().toBool() && !m_statusNotifierHost)
            seen(m_statusNotifierHost);
    });
}

void TrayWatch::watchX11Tray()
{
    X11Display* display = m_display;
    if (!display)
        return;
    // The screen named in DISPLAY, as Qt's own tray lookup takes it.
    m_trayAtom = display->atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(display->screenNumber()));
    if (m_trayAtom == 0)
        return;
    // A tray that takes the selection announces it on the root, whose
    // structure the display listens to.
    connect(display, &X11Display::selectionAnnounced, this, [this](quint32 selection, quint32) {
        if (!m_x11Tray && selection == m_trayAtom)
            seen(m_x11Tray);
    });
    if (display->selectionOwner(m_trayAtom) != 0)
        m_x11Tray = true;
}
