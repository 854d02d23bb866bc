/*
 * Works out which desktop is running and builds the backend that can read and set its picture. The
 * choice goes from two environment variables through detect() to a concrete class, with the root
 * pixmap backend as the fallback. The rest is what backends inherit: a list of screens, one place
 * per screen, and refusals for the optional operations.
 */
#include "Tarvo/Services/DesktopBackend.h"

#include "Tarvo/Services/GSettingsBackend.h"
#include "Tarvo/Services/PlasmaBackend.h"
#include "Tarvo/Services/RootPixmapBackend.h"
#include "Tarvo/Services/XfceBackend.h"

#include <QGuiApplication>
#include <QScreen>

QList<WallpaperScreen> WallpaperScreen::current()
{
    QList<WallpaperScreen> result;
    const auto screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        WallpaperScreen s;
        s.key = screen->name();
        s.name = screen->model().trimmed().isEmpty() ? screen->name() : screen->model().trimmed();
        // The key falls back to the display name only when the output has no name, since places()
        // uses it to tell one screen's entry from another's.
        if (s.key.isEmpty())
            s.key = s.name;
        const QRect g = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // Qt gives logical units, so each number is scaled by the ratio: 1920x1080 at 1.5 becomes
        // 2880x1620.
        s.geometry = QRect(qRound(g.x() * ratio), qRound(g.y() * ratio), qRound(g.width() * ratio), qRound(g.height() * ratio));
        result.append(s);
    }
    return result;
}

QList<DesktopBackend::Place> DesktopBackend::places()
{
    QList<Place> result;
    for (const WallpaperScreen& screen : screens())
        result.append(Place{ screen.key, screen.name, screen, QString(), {} });
    return result;
}

// Goes with the default canSnapshot() of false; a backend that turns that on must override this as
// well, or every save fails.
bool DesktopBackend::snapshot(const Place&, const QString&)
{
    return false;
}

bool DesktopBackend::shows(const Place&, const QString&)
{
    return false;
}

DesktopBackend::Picture DesktopBackend::unknown(const QString& error)
{
    Picture picture;
    picture.kind = Picture::Kind::Unknown;
    picture.error = error;
    return picture;
}

DesktopBackend::Desktop DesktopBackend::detect(const QString& currentDesktop, const QString& session)
{
    // The session name goes last, so it decides only when no entry of currentDesktop is known.
    // "ubuntu:GNOME" gives UBUNTU, GNOME and then the session, and the first already selects
    // Gnome. An empty session matches nothing.
    const QStringList names = currentDesktop.toUpper().split(QLatin1Char(':'), Qt::SkipEmptyParts)
        + QStringList{ session.toUpper() };
    for (const QString& name : names) {
        if (name == QLatin1String("X-CINNAMON") || name == QLatin1String("CINNAMON"))
            return Desktop::Cinnamon;
        if (name == QLatin1String("MATE"))
            return Desktop::Mate;
        if (name == QLatin1String("XFCE") || name == QLatin1String("XFCE4") || name == QLatin1String("XUBUNTU"))
            return Desktop::Xfce;
        if (name == QLatin1String("KDE") || name == QLatin1String("PLASMA") || name == QLatin1String("PLASMAX11"))
            return Desktop::Plasma;
        if (name == QLatin1String("GNOME") || name == QLatin1String("UNITY") || name == QLatin1String("BUDGIE")
            || name == QLatin1String("BUDGIE-DESKTOP") || name == QLatin1String("UBUNTU")
            || name == QLatin1String("GNOME-CLASSIC") || name == QLatin1String("GNOME-FLASHBACK"))
            return Desktop::Gnome;
    }
    return Desktop::Bare;
}

std::unique_ptr<DesktopBackend> DesktopBackend::forRunningDesktop(const QByteArray& x11Display)
{
    switch (detect(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), qEnvironmentVariable("DESKTOP_SESSION"))) {
    case Desktop::Gnome: return GSettingsBackend::gnome();
    case Desktop::Cinnamon: return GSettingsBackend::cinnamon();
    case Desktop::Mate: return GSettingsBackend::mate();
    case Desktop::Xfce: return std::make_unique<XfceBackend>();
    case Desktop::Plasma: return std::make_unique<PlasmaBackend>();
    // Leaves the switch for the root pixmap backend below, the only one that needs x11Display.
    case Desktop::Bare: break;
    }
    return std::make_unique<RootPixmapBackend>(x11Display);
}
