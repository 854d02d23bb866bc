#pragma once

#include "Tarvo/App/AppModelParts.h"
#include "platform/x11/X11Services.h"

#include <memory>
#include <optional>

class AppDelegate;
class AppModel;
class DefaultsStore;
class QObject;
class SceneLibrary;

// The running application put together in one place: the window layer (the
// X11 objects), the settings on disk, every subsystem behind the model's
// drivers, the settings and welcome windows and the status menu, each handed
// the typed pointers it needs. main() makes one and hands its two steps to
// the delegate, which calls them once the event loop runs; what they build
// lives as long as this object.
class AppWiring final
{
public:
    AppWiring();
    ~AppWiring();
    AppWiring(const AppWiring&) = delete;
    AppWiring& operator=(const AppWiring&) = delete;

    // The model's parts, made in the order the model's construction lists
    // them: overlay, promotions, updates, yeti, sleigh, stars, snow, sound,
    // wallpaper, location; and the delegate's system events and "Hide
    // Others", on the same X display.
    AppModelParts parts(AppDelegate& delegate);
    // The status menu of the model, with the promotion banner and the update
    // offer; a later launch's "--show-menu" opens it through the delegate.
    QObject* menu(AppModel& model, AppDelegate& delegate);

private:
    // The scene pictures' one loader and cache: the scene windows, the
    // welcome window and the menu's header draw from it.
    std::unique_ptr<SceneLibrary> m_scenes;
    std::unique_ptr<DefaultsStore> m_defaults;
    std::optional<X11Services> m_x11;
};
