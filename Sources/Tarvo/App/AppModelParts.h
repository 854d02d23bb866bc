#pragma once

#include "Tarvo/App/ForecastSource.h"
#include "Tarvo/App/Geocoder.h"
#include "Tarvo/App/LocationSource.h"
#include "Tarvo/App/OverlayDriver.h"
#include "Tarvo/App/ServiceDriver.h"
#include "Tarvo/App/SnowDriver.h"
#include "Tarvo/App/SoundDriver.h"
#include "Tarvo/App/SystemEvents.h"
#include "Tarvo/App/VisitorDriver.h"
#include "Tarvo/App/WallpaperDriver.h"
#include "Tarvo/App/WindowsDriver.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Clock;
class LoginItemSwitch;
class Scheduler;
class SettingsStore;

// Everything the application model owns and drives, handed in whole so that
// the real subsystems plug in as they arrive and tests hand in fakes. A part
// left empty gets its do-nothing default. Production builds them in the
// order the model's construction needs (overlay first, location last).
struct AppModelParts
{
    std::unique_ptr<OverlayDriver> overlay;
    std::unique_ptr<ServiceDriver> promotions;
    std::unique_ptr<ServiceDriver> updates;
    std::unique_ptr<VisitorDriver> yeti;
    std::unique_ptr<VisitorDriver> santa;
    std::unique_ptr<VisitorDriver> stars;
    std::unique_ptr<SnowDriver> windowSnow;
    std::unique_ptr<SoundDriver> sound;
    std::unique_ptr<WallpaperDriver> wallpaper;
    std::unique_ptr<LocationSource> location;
    std::unique_ptr<Geocoder> geocoder;
    std::unique_ptr<ForecastSource> forecast;
    std::unique_ptr<WindowsDriver> windows;
    // Not owned when given; the model makes its own when empty.
    SettingsStore* settings = nullptr;
    SystemEvents* system = nullptr;
    Clock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    LoginItemSwitch* loginItem = nullptr;

    // The process arguments, the executable first (QCoreApplication::arguments()).
    QStringList arguments;
    // The forecast cache; empty: "weather.json" in the application-support folder.
    QString forecastCachePath;
    // Ends the process; empty: QCoreApplication::quit().
    std::function<void()> terminate;

    // The parts of the running application.
    static AppModelParts production(SystemEvents* system);
    // The settings and onboarding windows are built on the model, in
    // libraries above this one: the executable names their maker here
    // before the first production(). Without one they do nothing.
    static void setWindowsMaker(std::function<std::unique_ptr<WindowsDriver>()> maker);

private:
    static std::function<std::unique_ptr<WindowsDriver>()>& windowsMaker();
};
