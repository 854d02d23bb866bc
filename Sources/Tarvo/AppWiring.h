#pragma once

#include "Tarvo/App/AppModelParts.h"

class AppModel;
class QObject;
class SystemEvents;

// The running application put together in one place: every subsystem behind
// the model's drivers, the settings and welcome windows and the status menu,
// each handed the typed pointers it needs. The delegate calls these once the
// event loop runs.
class AppWiring final
{
public:
    AppWiring() = delete;

    // The model's parts, made in the order the model's construction lists
    // them: overlay, promotions, updates, yeti, sleigh, stars, snow, sound,
    // wallpaper, location.
    static AppModelParts parts(SystemEvents* system);
    // The status menu of the model, with the promotion banner and the update
    // offer.
    static QObject* menu(AppModel& model);
};
