#include "Tarvo/AppWiring.h"

#include "Tarvo/App/AppDelegate.h"
#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/CityDatabaseGeocoder.h"
#include "Tarvo/App/LocationProviderSource.h"
#include "Tarvo/App/MetNorwaySource.h"
#include "Tarvo/App/OverlayAdapter.h"
#include "Tarvo/App/ServiceAdapter.h"
#include "Tarvo/App/SoundEngineDriver.h"
#include "Tarvo/App/VisitorAdapter.h"
#include "Tarvo/App/WallpaperManagerDriver.h"
#include "Tarvo/App/WindowSnowAdapter.h"
#include "Tarvo/AppWindows.h"
#include "Tarvo/Kit/SceneImageView.h"
#include "Tarvo/Menu/AppMenuModel.h"
#include "Tarvo/Menu/MenuController.h"
#include "Tarvo/Menu/MenuHeaderView.h"
#include "Tarvo/Model/ProcessAge.h"
#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/Services/PromotionStore.h"
#include "Tarvo/Services/UpdateChecker.h"
#include "Tarvo/Snow/SystemSnowPlatform.h"
#include "Tarvo/Snow/WindowSnowController.h"
#include "Tarvo/Toys/WinterToys.h"
#include "Tarvo/Visitors/SantaController.h"
#include "Tarvo/Visitors/ShootingStarsController.h"
#include "Tarvo/Visitors/YetiController.h"
#include "platform/x11/X11Services.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The process's one loader and cache of scene pictures, made on first use
// and kept to the end: the scene windows, the welcome window and the menu's
// header draw from it.
SceneLibrary& sceneLibrary()
{
    static SceneLibrary library;
    return library;
}

// The menu header's scene picture comes through the shared, bounded scene
// library the overlay draws from.
QImage scenePicture(SceneID scene, bool fullResolution)
{
    SceneLibrary& library = sceneLibrary();
    const std::optional<QImage> picture = fullResolution ? library.image(scene) : library.thumbnail(scene);
    return picture.value_or(QImage());
}

} // namespace

AppModelParts AppWiring::parts(SystemEvents* system)
{
    // The window layer, made once in the order its parts need each other
    // (none off X11).
    const X11Services* x11 = X11Services::get();
    AppModelParts parts;
    parts.overlay = std::make_unique<OverlayAdapter>(sceneLibrary(), x11);
    auto promotions = std::make_unique<PromotionStore>();
    parts.promotionStore = promotions.get();
    parts.promotions = std::make_unique<ServiceAdapter<PromotionStore>>(std::move(promotions));
    auto updates = std::make_unique<UpdateChecker>();
    parts.updateChecker = updates.get();
    parts.updates = std::make_unique<ServiceAdapter<UpdateChecker>>(std::move(updates));
    const VisitorEnvironment visitors = VisitorEnvironment::system(x11);
    parts.yeti = std::make_unique<VisitorAdapter<YetiController>>(std::make_unique<YetiController>(visitors));
    parts.santa = std::make_unique<VisitorAdapter<SantaController>>(std::make_unique<SantaController>(visitors));
    parts.stars = std::make_unique<VisitorAdapter<ShootingStarsController>>(
        std::make_unique<ShootingStarsController>(visitors));
    auto snow = std::make_unique<WindowSnowAdapter>(std::make_unique<SystemSnowPlatform>(x11));
    snow->controller().setToysFactory(WinterToys::factory(x11));
    parts.windowSnow = std::move(snow);
    parts.sound = std::make_unique<SoundEngineDriver>();
    parts.wallpaper = std::make_unique<WallpaperManagerDriver>();
    parts.location = std::make_unique<LocationProviderSource>();
    parts.geocoder = std::make_unique<CityDatabaseGeocoder>();
    parts.forecast = std::make_unique<MetNorwaySource>();
    parts.windows = std::make_unique<AppWindows>(sceneLibrary());
    parts.system = system;
    parts.arguments = QCoreApplication::arguments();
    if (const std::optional<double> age = ProcessAge::seconds())
        parts.launchedAt = Scheduler::system().now() - *age;
    return parts;
}

QObject* AppWiring::menu(AppModel& model)
{
    const X11Services* x11 = X11Services::get();
    auto* menuModel = new AppMenuModel(model);
    menuModel->setPromotions(model.promotionStore());
    menuModel->setUpdates(model.updateChecker());
    auto* controller = new MenuController(*menuModel, x11 ? x11->display : nullptr, QCoreApplication::arguments(),
                                          nullptr, ProcessAge::seconds().value_or(0.0));
    controller->header()->imageView()->setImageSource(&scenePicture);
    menuModel->setParent(controller);
    // A later launch's "--show-menu" opens it where a tray shows the item.
    if (AppDelegate* delegate = AppDelegate::running()) {
        QPointer<MenuController> menu(controller);
        delegate->setStatusMenuOpener([menu] {
            if (!menu || !menu->statusItem())
                return false;
            menu->showMenu();
            return true;
        });
    }
    return controller;
}
