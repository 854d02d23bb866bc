#pragma once

#include "Tarvo/Overlay/OverlayPlatform.h"
#include "core/Scheduler.h"

#include "core/OverlayState.h"

#include <functional>
#include <memory>
#include <vector>

class SceneLibrary;
class SceneRenderView;
class WeatherRenderView;

// Owns, for every screen, a scene window just above the desktop picture and a
// weather window in front of the user's windows (or, with desktopOnly, just
// above the scene and behind them), with their views. The application model
// hands it an OverlayState on every apply, rebuilds its windows at start and
// when the screens change, pauses and resumes it, and shuts it down on quit.
//
// Without a compositing manager a transparent window in front of anything
// would be black where it should be clear, so the weather is then drawn inside
// the scene window, as if confined to the desktop, and no weather window is
// ever shown; a compositor starting or stopping rebuilds the windows.
class OverlayController
{
public:
    static constexpr int FloatingLevel = 3;

    // `library` gives the scene windows their pictures.
    OverlayController(OverlayPlatform& platform, SceneLibrary& library, Scheduler& scheduler);
    ~OverlayController();
    OverlayController(const OverlayController&) = delete;
    OverlayController& operator=(const OverlayController&) = delete;

    // Stores the state and brings every screen's windows and views in line
    // with it; rebuilds instead when the number of screens changed. While
    // paused it only stores.
    void apply(const OverlayState& state);
    // Drops all windows and builds a fresh pair for every current screen,
    // shown as the stored state says (ordered out while paused).
    void rebuildWindows();
    // Orders every window out and drops them all.
    void shutdown();
    // Freezes every animation and orders the windows out; the storm's
    // lightning (and with it the thunder) stops too.
    void pause();
    // Unfreezes and applies the stored state again.
    void resume();
    // Called on every lightning flash of any screen.
    void setOnThunder(std::function<void()> onThunder) { m_onThunder = std::move(onThunder); }

    const OverlayState& state() const { return m_state; }
    bool isPaused() const { return m_isPaused; }
    // Whether the weather is drawn in the scene windows (no compositor).
    bool drawsWeatherInSceneWindows() const { return m_weatherInScene; }

    // Per screen, in the order of the last rebuild.
    int screenCount() const { return int(m_layers.size()); }
    OverlaySurface* sceneWindow(int screen) const;
    OverlaySurface* weatherWindow(int screen) const;
    SceneRenderView* sceneView(int screen) const;
    WeatherRenderView* weatherView(int screen) const;

    int sceneLevel() const;
    int weatherLevel() const;

private:
    struct LayerSet;

    void showWindows(LayerSet& set, bool keepOrder);
    // The window the weather view is drawn in.
    OverlaySurface& weatherHost(LayerSet& set) const;
    double frameInterval() const;

    OverlayPlatform& m_platform;
    Scheduler& m_scheduler;
    SceneLibrary& m_library;
    std::vector<std::unique_ptr<LayerSet>> m_layers;
    OverlayState m_state;
    bool m_isPaused = false;
    bool m_weatherInScene = false;
    std::function<void()> m_onThunder;
};
