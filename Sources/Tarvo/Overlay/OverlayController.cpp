/*
 * Keeps two windows and two views for each screen and drives them from the last stored state.
 * apply() updates the existing sets, or leaves the work to rebuildWindows() when the number of
 * screens differs. Each rebuild settles whether the weather has its own window or shares the
 * scene's, and weatherHost(), frameInterval() and showWindows() follow that flag. Pausing sets the
 * layers' speed to zero and orders the windows out; resume() catches up by applying the stored
 * state.
 */
#include "Tarvo/Overlay/OverlayController.h"

#include "Tarvo/Overlay/SceneRenderView.h"
#include "Tarvo/Overlay/WeatherRenderView.h"

#include <QImage>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// The windows' resize callbacks hold raw pointers to the views of the same set, so the four must
// live and go together.
struct OverlayController::LayerSet
{
    std::unique_ptr<OverlaySurface> backgroundWindow;
    std::unique_ptr<OverlaySurface> weatherWindow;
    std::unique_ptr<SceneRenderView> backgroundView;
    std::unique_ptr<WeatherRenderView> weatherView;
};

OverlayController::OverlayController(OverlayPlatform& platform, SceneLibrary& library, Scheduler& scheduler)
    : m_platform(platform)
    , m_scheduler(scheduler)
    , m_library(library)
{
    // Before the first rebuild and after shutdown() there are no sets, and a compositor change
    // must not create windows then.
    m_platform.setOnTranslucencyChanged([this] {
        if (!m_layers.empty())
            rebuildWindows();
    });
}

OverlayController::~OverlayController()
{
    // The callback captures this controller, so the platform must let go of it before the
    // controller is gone.
    m_platform.setOnTranslucencyChanged({});
    shutdown();
}

int OverlayController::sceneLevel() const
{
    return m_platform.desktopWindowLevel() + 1;
}

int OverlayController::weatherLevel() const
{
    // With the desktop at level 0, the scene is at 1 and confined weather at 2, so the weather
    // stays above the scene.
    return m_state.desktopOnly ? m_platform.desktopWindowLevel() + 2 : FloatingLevel;
}

OverlaySurface* OverlayController::sceneWindow(int screen) const
{
    // at() throws for an index out of range; a negative one becomes a huge size_t and throws as
    // well.
    return m_layers.at(size_t(screen))->backgroundWindow.get();
}

OverlaySurface* OverlayController::weatherWindow(int screen) const
{
    return m_layers.at(size_t(screen))->weatherWindow.get();
}

SceneRenderView* OverlayController::sceneView(int screen) const
{
    return m_layers.at(size_t(screen))->backgroundView.get();
}

WeatherRenderView* OverlayController::weatherView(int screen) const
{
    return m_layers.at(size_t(screen))->weatherView.get();
}

void OverlayController::apply(const OverlayState& state)
{
    m_state = state;
    // Tested before the pause, so a changed number of screens rebuilds even while paused; the new
    // sets then start frozen and ordered out. Only the number is compared, not the screens' sizes
    // or places.
    if (m_layers.size() != m_platform.screens().size()) {
        rebuildWindows();
        return;
    }
    if (m_isPaused)
        return;
    for (const auto& set : m_layers) {
        set->backgroundView->apply(m_state.scene, m_state.backgroundMode, m_state.enabled);
        set->weatherView->apply(m_state);
        weatherHost(*set).setFrameInterval(frameInterval());
        const int wanted = weatherLevel();
        const bool levelChanged = set->weatherWindow->level() != wanted;
        if (levelChanged)
            set->weatherWindow->setLevel(wanted);
        // After a level change the weather window is brought to the front again even if it is
        // already in; otherwise it keeps its place.
        showWindows(*set, !levelChanged);
    }
}

double OverlayController::frameInterval() const
{
    // Drawn inside the scene window, every frame repaints the whole picture
    // beneath the effect: half as many frames halve that cost.
    const double interval = WeatherRenderView::frameIntervalFor(m_state.effect);
    // The longer interval wins: an effect at 1/60 s is slowed to 1/30 s, while one already slower
    // keeps its own pace.
    return m_weatherInScene ? std::max(interval, 1.0 / 30.0) : interval;
}

OverlaySurface& OverlayController::weatherHost(LayerSet& set) const
{
    return m_weatherInScene ? *set.backgroundWindow : *set.weatherWindow;
}

void OverlayController::showWindows(LayerSet& set, bool keepOrder)
{
    // A window already in front stays where it is: re-raising it on every
    // apply (twice a minute at night) would only churn the stacking.
    if (m_state.enabled && m_state.backgroundMode == BackgroundMode::scene) {
        if (!set.backgroundWindow->isOrderedIn())
            set.backgroundWindow->orderFront();
    } else {
        set.backgroundWindow->orderOut();
    }
    if (m_state.enabled && !m_weatherInScene) {
        if (!set.weatherWindow->isOrderedIn() || !keepOrder)
            set.weatherWindow->orderFront();
    } else {
        set.weatherWindow->orderOut();
    }
}

void OverlayController::rebuildWindows()
{
    // The pictures on screen go to the new windows, which would otherwise
    // show the gradient until their pictures were decoded again.
    std::vector<std::pair<std::optional<SceneID>, QImage>> shown;
    for (const auto& set : m_layers) {
        set->backgroundWindow->orderOut();
        set->weatherWindow->orderOut();
        // Taken before the clear below destroys the views; the QImage copy shares its pixels.
        shown.emplace_back(set->backgroundView->loadedScene(), set->backgroundView->backgroundLayer()->contents());
    }
    m_layers.clear();
    // Must be settled before the loop, where weatherHost() and frameInterval() read it for each
    // new set.
    m_weatherInScene = !m_platform.translucencyAvailable();

    for (const OverlayScreen& screen : m_platform.screens()) {
        const QSizeF size = screen.frame.size();
        auto set = std::make_unique<LayerSet>();
        set->backgroundView = std::make_unique<SceneRenderView>(size, m_library);
        set->backgroundView->setDevicePixelRatio(screen.devicePixelRatio);
        set->weatherView = std::make_unique<WeatherRenderView>(size, m_scheduler);
        set->weatherView->setOnThunder([this] {
            if (m_onThunder)
                m_onThunder();
        });
        set->backgroundWindow = m_platform.makeSurface(screen, sceneLevel(), QStringLiteral("Tarvo Scene"));
        set->weatherWindow = m_platform.makeSurface(screen, weatherLevel(), QStringLiteral("Tarvo Weather"));
        set->backgroundWindow->rootLayer()->addSublayer(set->backgroundView->layer());
        OverlaySurface& host = weatherHost(*set);
        host.rootLayer()->addSublayer(set->weatherView->layer());
        host.setFrameInterval(frameInterval());

        SceneRenderView* sceneView = set->backgroundView.get();
        WeatherRenderView* weatherView = set->weatherView.get();
        // Both windows report their size, but the weather view follows only the one that hosts it,
        // so the other cannot lay it out to a different size.
        set->backgroundWindow->setOnResize([sceneView, weatherView, this](QSizeF s) {
            sceneView->layout(s);
            if (m_weatherInScene)
                weatherView->layout(s);
        });
        set->weatherWindow->setOnResize([weatherView, this](QSizeF s) {
            if (!m_weatherInScene)
                weatherView->layout(s);
        });
        if (m_isPaused) {
            sceneView->layer()->setSpeed(0.0);
            weatherView->layer()->setSpeed(0.0);
            weatherView->setLightningPaused(true);
        }

        // The set is moved away next, so the code below uses the raw view pointers and the host
        // reference; these stay valid because the objects themselves do not move.
        const size_t index = m_layers.size();
        m_layers.push_back(std::move(set));
        // Old pictures are matched by position: the second new screen gets the second old picture.
        // A screen beyond the old number, or one whose view had no scene loaded, adopts nothing.
        if (index < shown.size() && shown[index].first)
            sceneView->adoptPicture(*shown[index].first, shown[index].second);
        sceneView->apply(m_state.scene, m_state.backgroundMode, m_state.enabled);
        weatherView->apply(m_state);
        // The windows' first layout: the effect is built now that there is a size.
        sceneView->layout(m_layers.back()->backgroundWindow->size());
        weatherView->layout(host.size());
    }

    if (m_isPaused || !m_state.enabled)
        return;
    // Windows come up only once every set has its state and its first layout.
    if (m_state.backgroundMode == BackgroundMode::scene) {
        for (const auto& set : m_layers)
            set->backgroundWindow->orderFront();
    }
    if (!m_weatherInScene) {
        for (const auto& set : m_layers)
            set->weatherWindow->orderFront();
    }
}

void OverlayController::shutdown()
{
    // Leaves no sets behind, so a second call, such as the destructor's after an explicit
    // shutdown, does nothing.
    for (const auto& set : m_layers) {
        set->backgroundWindow->orderOut();
        set->weatherWindow->orderOut();
    }
    m_layers.clear();
}

void OverlayController::pause()
{
    if (m_isPaused)
        return;
    m_isPaused = true;
    for (const auto& set : m_layers) {
        set->backgroundView->layer()->setSpeed(0.0);
        set->weatherView->layer()->setSpeed(0.0);
        // No lightning, and so no thunder, while the screens sleep.
        set->weatherView->setLightningPaused(true);
        set->backgroundWindow->orderOut();
        set->weatherWindow->orderOut();
    }
}

void OverlayController::resume()
{
    if (!m_isPaused)
        return;
    // Cleared before apply(), which would otherwise return early and leave the windows ordered
    // out.
    m_isPaused = false;
    for (const auto& set : m_layers) {
        set->backgroundView->layer()->setSpeed(1.0);
        set->weatherView->layer()->setSpeed(1.0);
        set->weatherView->setLightningPaused(false);
    }
    apply(m_state);
}
