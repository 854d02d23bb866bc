/*
 * Builds the set of real subsystems that the application model owns and drives. production() fills
 * one AppModelParts and returns it by value, so ownership of the subsystems passes to the caller.
 * The windows driver can be replaced from outside: a maker given to setWindowsMaker() has to be in
 * place before production() runs, which otherwise makes a plain WindowsDriver.
 */
#include "Tarvo/App/AppModelParts.h"

#include "Tarvo/App/CityDatabaseGeocoder.h"
#include "Tarvo/App/LocationProviderSource.h"
#include "Tarvo/App/MetNorwaySource.h"
#include "Tarvo/App/OverlayAdapter.h"
#include "Tarvo/App/ServiceAdapter.h"
#include "Tarvo/App/SoundEngineDriver.h"
#include "Tarvo/App/VisitorAdapter.h"
#include "Tarvo/App/WallpaperManagerDriver.h"
#include "Tarvo/App/WindowSnowAdapter.h"
#include "Tarvo/Snow/WindowSnowController.h"
#include "Tarvo/Toys/WinterToys.h"
#include "Tarvo/Services/PromotionStore.h"
#include "Tarvo/Services/UpdateChecker.h"
#include "Tarvo/Visitors/SantaController.h"
#include "Tarvo/Visitors/ShootingStarsController.h"
#include "Tarvo/Visitors/YetiController.h"

#include <QCoreApplication>

std::function<std::unique_ptr<WindowsDriver>()>& AppModelParts::windowsMaker()
{
    // A function-local static is made on the first call, so a maker can be set even while other
    // source files' statics are still being initialised.
    static std::function<std::unique_ptr<WindowsDriver>()> maker;
    return maker;
}

void AppModelParts::setWindowsMaker(std::function<std::unique_ptr<WindowsDriver>()> maker)
{
    windowsMaker() = std::move(maker);
}

// The subsystems are made in the order the model's construction lists them:
// overlay, promotions, updates, yeti, sleigh, stars, snow, sound, wallpaper,
// location.
AppModelParts AppModelParts::production(SystemEvents* system)
{
    // The settings pointer stays null here, and the caller has to set it before the model gets the
    // parts.
    AppModelParts parts;
    parts.overlay = std::make_unique<OverlayAdapter>();
    parts.promotions = std::make_unique<ServiceAdapter<PromotionStore>>(std::make_unique<PromotionStore>());
    parts.updates = std::make_unique<ServiceAdapter<UpdateChecker>>(std::make_unique<UpdateChecker>());
    parts.yeti = std::make_unique<VisitorAdapter<YetiController>>(std::make_unique<YetiController>());
    parts.santa = std::make_unique<VisitorAdapter<SantaController>>(std::make_unique<SantaController>());
    parts.stars = std::make_unique<VisitorAdapter<ShootingStarsController>>(std::make_unique<ShootingStarsController>());
    // Held by its concrete type until the toys factory is set, since the part itself is only a
    // SnowDriver.
    auto snow = std::make_unique<WindowSnowAdapter>();
    snow->controller().setToysFactory(WinterToys::factory());
    parts.windowSnow = std::move(snow);
    parts.sound = std::make_unique<SoundEngineDriver>();
    parts.wallpaper = std::make_unique<WallpaperManagerDriver>();
    parts.location = std::make_unique<LocationProviderSource>();
    parts.geocoder = std::make_unique<CityDatabaseGeocoder>();
    parts.forecast = std::make_unique<MetNorwaySource>();
    parts.windows = windowsMaker() ? windowsMaker()() : std::make_unique<WindowsDriver>();
    parts.system = system;
    // Needs the QCoreApplication object to exist already; Qt returns an empty list without one.
    parts.arguments = QCoreApplication::arguments();
    return parts;
}
