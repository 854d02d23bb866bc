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
#include <optional>

class Clock;
class LoginItemSwitch;
class PromotionStore;
class Scheduler;
class SettingsStore;
class UpdateChecker;

// Everything the application model owns and drives, handed in whole: the
// executable builds the real subsystems (AppWiring), tests hand in fakes. A
// part left empty gets its do-nothing default.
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
    // Not owned, and never empty: the store on the application's settings
    // file, or a test's own.
    SettingsStore* settings = nullptr;
    // Not owned when given; the model makes its own when empty.
    SystemEvents* system = nullptr;
    Clock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    LoginItemSwitch* loginItem = nullptr;
    // The online services behind `promotions` and `updates`, for the menu and
    // the panes; null when the model runs without them.
    PromotionStore* promotionStore = nullptr;
    UpdateChecker* updateChecker = nullptr;

    // When the process started, on the scheduler's clock: the first window's
    // delay counts from then. Empty: from start().
    std::optional<double> launchedAt;
    // The process arguments, the executable first (QCoreApplication::arguments()).
    QStringList arguments;
    // The forecast cache; empty: "weather.json" in the application-support folder.
    QString forecastCachePath;
    // Ends the process; empty: QCoreApplication::quit().
    std::function<void()> terminate;
};
