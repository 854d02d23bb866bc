#include "Tarvo/Menu/TrayWatch.h"

#include "platform/x11/X11Reply.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>


namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    const X11Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the watcher has a host that shows its items.
QDBusMessage hostQuestion()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

TrayWatch::TrayWatch(QObject* parent)
    : QObject(parent)
{
    watchX11Tray();
    watchStatusNotifierHost();
}

TrayWatch::~TrayWatch()
{
    if (m_trayAtom != XCB_ATOM_NONE)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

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
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    // The screen named in DISPLAY, as Qt's own tray lookup takes it.
    char* host = nullptr;
    int displayNumber = 0;
    int screenNumber = 0;
    if (!xcb_parse_display(nullptr, &host, &displayNumber, &screenNumber))
        screenNumber = 0;
    std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return;
    m_root = screens.data->root;
    m_trayAtom = internAtom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
    m_managerAtom = internAtom(connection, "MANAGER");
    if (m_trayAtom == XCB_ATOM_NONE || m_managerAtom == XCB_ATOM_NONE)
        return;

    // A tray that takes the selection tells every client with a structure
    // notify mask on the root window; the mask is added to the ones already
    // selected there.
    const X11Reply<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, m_root), nullptr)};
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);

    const X11Reply<xcb_get_selection_owner_reply_t> owner{
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_trayAtom), nullptr)};
    if (owner && owner->owner != XCB_WINDOW_NONE)
        m_x11Tray = true;
}

bool TrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_x11Tray || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (client->window == m_root && client->type == m_managerAtom && client->format == 32
        && client->data.data32[1] == m_trayAtom)
        seen(m_x11Tray);
    return false;
}
