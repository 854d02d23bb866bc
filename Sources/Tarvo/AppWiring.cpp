/*
 * Builds the parts the application model is made from, then the status menu for the finished
 * model. parts() comes first, because it fills the scene library and the X11 services that menu()
 * reads. Those two and the settings backend stay members here, while the parts receive references
 * or pointers to them, so this object has to outlive what it builds.
 */
#include "Tarvo/AppWiring.h"

#include "Tarvo/App/AppDelegate.h"
#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/CityDatabaseGeocoder.h"
#include "Tarvo/App/LinuxSystemEvents.h"
#include "Tarvo/App/LocationProviderSource.h"
#include "Tarvo/App/MetNorwaySource.h"
#include "Tarvo/App/OtherWindows.h"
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
#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Model/ProcessAge.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/Services/DesktopBackend.h"
#include "Tarvo/Services/PromotionStore.h"
#include "Tarvo/Services/UpdateChecker.h"
#include "Tarvo/Services/WallpaperManager.h"
#include "Tarvo/Snow/SystemSnowPlatform.h"
#include "Tarvo/Snow/WindowSnowController.h"
#include "Tarvo/Toys/WinterToys.h"
#include "Tarvo/Visitors/SantaController.h"
#include "Tarvo/Visitors/ShootingStarsController.h"
#include "Tarvo/Visitors/YetiController.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Services.h"

#include <QCoreApplication>
#include <QPointer>

AppWiring::AppWiring() = default;

// Defined where SceneLibrary and DefaultsStore are complete, as their unique_ptr members require.
AppWiring::~AppWiring() = default;

// Meant to run once: another call would replace the scene library and the defaults store while the
// earlier parts still refer to them.
AppModelParts AppWiring::parts(AppDelegate& delegate)
{
    // The clocks every part reads the time from and starts its timers on.
    Clock& clock = Clock::system();
    Scheduler& scheduler = Scheduler::system();
    // The window layer, made once in the order its parts need each other
    // (none off X11).
    if (!m_x11)
        m_x11 = X11Services::open(clock);
    // Points into the member, so it stays valid after this call. Without X11 both this and
    // `display` are null, and the parts below are still created with those nulls.
    const X11Services* x11 = m_x11 ? &*m_x11 : nullptr;
    X11Display* display = x11 ? x11->display : nullptr;
    m_scenes = std::make_unique<SceneLibrary>();
    // Kept as a member because the wallpaper manager and the settings store below both work on
    // this one object.
    m_defaults = std::make_unique<DefaultsStore>(DefaultsStore::standardPath());
    delegate.setOtherWindows(std::make_unique<OtherWindows>(display));

    AppModelParts parts;
    parts.clock = &clock;
    parts.scheduler = &scheduler;
    parts.system = new LinuxSystemEvents(&delegate.visibility(), display, scheduler, &delegate);
    parts.overlay = std::make_unique<OverlayAdapter>(*m_scenes, x11, scheduler);
    auto promotions = std::make_unique<PromotionStore>(clock);
    // The plain pointer is taken before the move empties `promotions`. Moving a unique_ptr leaves
    // the object at its address, so menu() can later get the concrete store from the model while
    // the adapter holds it. The update checker below follows the same pattern.
    parts.promotionStore = promotions.get();
    parts.promotions = std::make_unique<ServiceAdapter<PromotionStore>>(std::move(promotions));
    auto updates = std::make_unique<UpdateChecker>();
    parts.updateChecker = updates.get();
    parts.updates = std::make_unique<ServiceAdapter<UpdateChecker>>(std::move(updates));
    // One environment serves all three visitors, so they share the same clock, scheduler and X11
    // services.
    const VisitorEnvironment visitors = VisitorEnvironment::system(x11, clock, scheduler);
    parts.yeti = std::make_unique<VisitorAdapter<YetiController>>(std::make_unique<YetiController>(visitors));
    parts.santa = std::make_unique<VisitorAdapter<SantaController>>(std::make_unique<SantaController>(visitors));
    parts.stars = std::make_unique<VisitorAdapter<ShootingStarsController>>(
        std::make_unique<ShootingStarsController>(visitors));
    auto snow = std::make_unique<WindowSnowAdapter>(std::make_unique<SystemSnowPlatform>(x11, clock));
    // The toys factory is set while the adapter's concrete type is at hand and before the move
    // below leaves `snow` empty.
    snow->controller().setToysFactory(WinterToys::factory(x11));
    parts.windowSnow = std::move(snow);
    parts.sound = std::make_unique<SoundEngineDriver>(clock);
    // The root-pixmap wallpaper is set on the display Tarvo shows on
    // (Qt's "-display"), not on whatever $DISPLAY names.
    parts.wallpaper = std::make_unique<WallpaperManagerDriver>(
        std::make_unique<WallpaperManager>(DesktopBackend::forRunningDesktop(display ? display->name() : QByteArray()),
                                           AppConfig::appSupportDirectory(), m_defaults.get()));
    parts.location = std::make_unique<LocationProviderSource>();
    parts.geocoder = std::make_unique<CityDatabaseGeocoder>();
    parts.forecast = std::make_unique<MetNorwaySource>(clock);
    parts.windows = std::make_unique<AppWindows>(*m_scenes, delegate.mainMenus());
    parts.arguments = QCoreApplication::arguments();
    // Converts the process's age into a time on the scheduler's scale: at 100.0 with an age of 0.4
    // the launch was at 99.6. When the age is unknown, launchedAt keeps its default.
    if (const std::optional<double> age = ProcessAge::seconds())
        parts.launchedAt = scheduler.now() - *age;
    // Read once every part exists; owned by the delegate, which outlives the model.
    parts.settings = new SettingsStore(*m_defaults, &delegate);
    return parts;
}

// Needs a model built from parts(), since the picture source below uses the scene library made
// there.
QObject* AppWiring::menu(AppModel& model, AppDelegate& delegate)
{
    // Created without a parent because the controller, its later owner, needs the menu model in
    // its own constructor.
    auto* menuModel = new AppMenuModel(model);
    menuModel->setPromotions(model.promotionStore());
    menuModel->setUpdates(model.updateChecker());
    auto* controller = new MenuController(*menuModel, m_x11 ? m_x11->display : nullptr, QCoreApplication::arguments(),
                                          nullptr, ProcessAge::seconds().value_or(0.0));
    // The header's scene picture comes through the shared, bounded scene
    // library the overlay draws from.
    controller->header()->imageView()->setImageSource([scenes = m_scenes.get()](SceneID scene, bool fullResolution) {
        // Full resolution and thumbnail are separate requests to the library; when it has no
        // picture, the view receives a null QImage.
        const std::optional<QImage> picture = fullResolution ? scenes->image(scene) : scenes->thumbnail(scene);
        return picture.value_or(QImage());
    });
    // From here the controller deletes the menu model along with itself.
    menuModel->setParent(controller);
    // A later launch's "--show-menu" opens it where a tray shows the item.
    QPointer<MenuController> menu(controller);
    delegate.setStatusMenuOpener([menu] {
        // The QPointer turns null if the controller is deleted, so the opener can outlive it.
        // False tells the caller that no menu was opened, either for that reason or because there
        // is no status item.
        if (!menu || !menu->statusItem())
            return false;
        menu->showMenu();
        return true;
    });
    return controller;
}
