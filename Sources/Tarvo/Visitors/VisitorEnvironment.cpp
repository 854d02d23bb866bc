#include "Tarvo/Visitors/VisitorEnvironment.h"

#include "core/Scheduler.h"
#include "core/RandomSource.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Monitors.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

VisitorEnvironment VisitorEnvironment::system()
{
    VisitorEnvironment environment;
    environment.scheduler = &Scheduler::system();
    environment.random = &RandomSource::system();
    environment.screens = &VisitorEnvironment::systemScreens;
    environment.pointer = &X11Pointer::query;
    environment.arguments = QCoreApplication::arguments();
    return environment;
}

QList<VisitorScreen> VisitorEnvironment::systemScreens()
{
    QList<VisitorScreen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return result;
    const double bottom = DesktopCoordinates::desktopBottom();
    const auto add = [&](const QScreen* screen) {
        result.append(VisitorScreen{DesktopCoordinates::fromQt(QRectF(X11Monitors::geometry(screen)), bottom),
            DesktopCoordinates::fromQt(QRectF(screen->availableGeometry()), bottom)});
    };
    add(primary);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            add(screen);
    }
    return result;
}
