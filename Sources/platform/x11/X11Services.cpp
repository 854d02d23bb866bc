/*
 * Builds the window layer's objects so that each constructor gets references to ones already made,
 * with the display as the last argument to each.
 */
#include "platform/x11/X11Services.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11OcclusionWatch.h"
#include "platform/x11/X11Panels.h"
#include "platform/x11/X11Stacking.h"
#include "platform/x11/X11WindowSnapshot.h"

#include <QGuiApplication>

std::optional<X11Services> X11Services::open(const Clock& clock)
{
    if (!qGuiApp)
        return std::nullopt;
    X11Display* display = X11Display::open();
    if (!display)
        return std::nullopt;
    X11Services services;
    // All live as long as the display, which lives as long as the application.
    services.display = display;
    services.snapshot = new X11WindowSnapshot(*display, display);
    services.stacking = new X11Stacking(*display, *services.snapshot, clock, display);
    services.occlusion = new X11OcclusionWatch(*display, *services.snapshot, *services.stacking, display);
    // The watch's constructor takes the stacking, so the link back can only be made once both
    // exist. Setting it also schedules a restack on a zero-interval timer, which fires from the
    // event loop and not inside this call.
    services.stacking->setScreenCoverage(services.occlusion);
    QObject::connect(services.occlusion, &X11OcclusionWatch::changed, services.stacking,
                     &X11Stacking::screenCoverageChanged);
    services.panels = new X11Panels(*display, *services.snapshot, *services.stacking, display);
    return services;
}
