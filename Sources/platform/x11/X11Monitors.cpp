/*
 * Reads the monitors' areas from the server through RandR and falls back on Qt's screens where
 * that gives nothing. geometry() and nativeGeometry() look the screen's name up through
 * serverMonitor(), which keeps one cache for the process; the cache calls read() on the first
 * lookup after a screen change. A null rectangle means "not known" along that path. Calling read()
 * directly bypasses the cache.
 */
#include "platform/x11/X11Monitors.h"

#include "core/LogCategories.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Reply.h"

#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QScreen>

#include <xcb/randr.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The monitors by name, as last read from the server; empty when unread.
class MonitorCache : public QObject
{
public:
    MonitorCache()
    {
        // Only the flag is cleared here. The next monitors() call does the reading, so a burst of
        // screen signals costs one read.
        auto forget = [this] { m_read = false; };
        const auto watch = [this, forget](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, forget);
        };
        // A screen that appears later needs its own geometryChanged connection; the loop below
        // covers just those present now.
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [forget, watch](QScreen* screen) {
            watch(screen);
            forget();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, forget);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, forget);
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
    }

    const QHash<QByteArray, QRect>& monitors(X11Display& display)
    {
        if (!m_read) {
            m_monitors = readMonitors(display);
            // Set after a failed read as well: the empty result is kept, and neither the requests
            // nor the warning repeat until a screen changes.
            m_read = true;
        }
        return m_monitors;
    }

private:
    static QHash<QByteArray, QRect> readMonitors(X11Display& display)
    {
        QHash<QByteArray, QRect> out;
        const std::optional<std::vector<X11Monitors::Monitor>> monitors = X11Monitors::read(display);
        if (!monitors) {
            qCWarning(lcX11) << "Cannot read the RandR monitors: monitor areas come from Qt alone";
            return out;
        }
        for (const X11Monitors::Monitor& monitor : *monitors) {
            // Monitors without a name would overwrite each other under the same empty key.
            if (!monitor.name.isEmpty())
                out.insert(monitor.name, monitor.native);
        }
        return out;
    }

    QHash<QByteArray, QRect> m_monitors;
    bool m_read = false;
};

} // namespace

std::optional<std::vector<X11Monitors::Monitor>> X11Monitors::read(X11Display& display)
{
    xcb_connection_t* c = display.connection();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present)
        return std::nullopt;
    // The last argument, 1, asks for active monitors only.
    X11Reply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, display.root(), 1), nullptr));
    if (!monitors)
        return std::nullopt;
    // All name requests are sent before the first answer is awaited, so the names cost about one
    // round trip instead of one per monitor. names[i] belongs to infos[i].
    std::vector<xcb_randr_monitor_info_t> infos;
    std::vector<xcb_get_atom_name_cookie_t> names;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        infos.push_back(*it.data);
        names.push_back(xcb_get_atom_name(c, it.data->name));
    }
    std::vector<Monitor> out;
    for (size_t i = 0; i < infos.size(); ++i) {
        X11Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, names[i], nullptr));
        Monitor monitor;
        if (name)
            monitor.name = QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        monitor.native = QRect(infos[i].x, infos[i].y, infos[i].width, infos[i].height);
        out.push_back(std::move(monitor));
    }
    return out;
}

namespace {

// The server's area for the screen's monitor; null when it does not say.
QRect serverMonitor(const QScreen* screen, X11Display* display)
{
    // The cache's constructor connects to qGuiApp, so it must not be made before the application
    // exists.
    if (!qGuiApp || !display)
        return {};
    // The process has one display (Qt's connection), so one cache.
    static MonitorCache* cache = new MonitorCache; // lives as long as the process
    // An unknown name yields a default QRect, which is null and sends the callers to their
    // fallback.
    return cache->monitors(*display).value(screen->name().toUtf8());
}

} // namespace

QRect X11Monitors::nativeGeometry(const QScreen* screen, X11Display* display)
{
    if (!screen)
        return {};
    const QRect found = serverMonitor(screen, display);
    return found.isNull() ? DesktopCoordinates::nativeGeometry(screen) : found;
}

QRect X11Monitors::geometry(const QScreen* screen, X11Display* display)
{
    if (!screen)
        return {};
    const QRect found = serverMonitor(screen, display);
    if (found.isNull())
        return screen->geometry();
    // Native pixels to Qt's logical ones: Qt keeps the monitor's top-left
    // where the server has it and divides only its size by the scale.
    const double ratio = screen->devicePixelRatio();
    if (ratio == 1.0)
        return found;
    // A monitor of 2560x1440 at (1920, 0) with ratio 1.5 becomes 1707x960, still at (1920, 0).
    return QRect(found.topLeft(), QSize(int(std::lround(found.width() / ratio)), int(std::lround(found.height() / ratio))));
}

std::vector<DesktopCoordinates::ScreenScale> X11Monitors::screenScales(X11Display* display)
{
    std::vector<DesktopCoordinates::ScreenScale> out;
    // Entries follow the order of QGuiApplication::screens(). Both lookups for a screen use the
    // same cache, so the whole list needs at most one read of the server.
    for (const QScreen* screen : QGuiApplication::screens())
        out.push_back({geometry(screen, display), screen->devicePixelRatio(), nativeGeometry(screen, display)});
    return out;
}
