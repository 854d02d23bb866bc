#include "platform/x11/X11Services.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11OcclusionWatch.h"
#include "platform/x11/X11Panels.h"
#include "platform/x11/X11Stacking.h"
#include "platform/x11/X11WindowSnapshot.h"

#include <QGuiApplication>

const X11Services* X11Services::get()
{
    static X11Services services;
    static bool built = false;
    if (built)
        return services.display ? &services : nullptr;
    if (!qGuiApp)
        return nullptr; // asked again later: there is no application yet
    built = true;
    X11Display* display = X11Display::open();
    if (!display)
        return nullptr;
    // All live as long as the display, which lives as long as the application.
    services.display = display;
    services.snapshot = new X11WindowSnapshot(*display, display);
    services.stacking = new X11Stacking(*display, *services.snapshot, display);
    services.occlusion = new X11OcclusionWatch(*display, *services.snapshot, *services.stacking, display);
    services.stacking->setScreenCoverage(services.occlusion);
    QObject::connect(services.occlusion, &X11OcclusionWatch::changed, services.stacking,
                     &X11Stacking::screenCoverageChanged);
    services.panels = new X11Panels(*display, *services.snapshot, *services.stacking, display);
    return &services;
}
