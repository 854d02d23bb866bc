/*
 * Wires the surroundings the visitors read to the real desktop: timers, random numbers, screens,
 * pointer and screen visibility. system() fills the function slots once, and callers then query
 * them as needed, so each call gives the current state. Without an occlusion watch both visibility
 * slots stay empty, which isScreenHidden() reads as seen. Rectangles handed out are in global y-up
 * points, converted here from Qt's coordinates.
 */
#include "Tarvo/Visitors/VisitorEnvironment.h"

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/RandomSource.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11OcclusionWatch.h"
#include "platform/x11/X11PointerWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

VisitorEnvironment VisitorEnvironment::system(const X11Services* x11, Clock& clock, Scheduler& scheduler)
{
    VisitorEnvironment environment;
    // Copied before the slots below are filled, because they capture pointers taken out of it.
    if (x11)
        environment.x11 = *x11;
    environment.scheduler = &scheduler;
    environment.random = &RandomSource::system();
    environment.screens = [display = environment.x11.display] { return systemScreens(display); };
    // Asked at every frame of a flight: never waits for the server.
    environment.pointer = [watch = std::make_shared<X11PointerWatch>(environment.x11.display, clock)] {
        return watch->current();
    };
    if (X11OcclusionWatch* occlusion = environment.x11.occlusion) {
        environment.screenHidden = [occlusion](const QRectF& rect) {
            // The watch works in native pixels, so the centre goes from y-up points to Qt's and
            // then to native ones. One pixel is enough to pick the screen.
            const QPointF centre = DesktopCoordinates::qtToNative(DesktopCoordinates::toQt(rect.center()),
                                                                  DesktopCoordinates::screenScales());
            return occlusion->visibilityAt(QRect(centre.toPoint(), QSize(1, 1))).covered;
        };
        // Queued: a visitor resumed from within the watch's own signal
        // would move its windows while the stacking still takes the news.
        environment.onScreenHiddenChanged = [occlusion](QObject& context, std::function<void()> changed) {
            QObject::connect(occlusion, &X11OcclusionWatch::changed, &context, std::move(changed),
                             Qt::QueuedConnection);
        };
    }
    environment.arguments = QCoreApplication::arguments();
    return environment;
}

double VisitorEnvironment::nextScreenRatio() const
{
    const QList<VisitorScreen> all = screens ? screens() : QList<VisitorScreen>();
    return all.isEmpty() ? DesktopCoordinates::devicePixelRatio() : all.first().devicePixelRatio;
}

QList<VisitorScreen> VisitorEnvironment::systemScreens(X11Display* display)
{
    QList<VisitorScreen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return result;
    // Read once, so that every rectangle in the list is flipped about the same line.
    const double bottom = DesktopCoordinates::desktopBottom();
    const auto add = [&](const QScreen* screen) {
        result.append(VisitorScreen{DesktopCoordinates::fromQt(QRectF(X11Monitors::geometry(screen, display)), bottom),
            DesktopCoordinates::fromQt(QRectF(screen->availableGeometry()), bottom), screen->devicePixelRatio()});
    };
    add(primary);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            add(screen);
    }
    return result;
}
