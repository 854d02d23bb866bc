#pragma once

#include "Tarvo/Snow/WinterToysHook.h"
#include "core/EffectID.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "core/WindowAvalanche.h"
#include "core/WindowSnowGeometry.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DockSnow;
class OverlayWindow;
class SnowCapWindow;
class WindowSnowPlatform;
class WindowSnowView;

// The snow world of the desktop: per screen a snow-cap window (snow on the
// user's windows) and a ground window (snow along the bottom of the screen),
// each with its view, the dock snow, the frame timer and the snow depths.
//
// It runs while three things hold: window snow is enabled (the desktop shows
// and the user wants snow on windows), the weather effect is snow, and it is
// not paused (screens asleep, application hidden). Leaving snow resets every
// depth; pausing keeps them. Main thread only.
class WindowSnowController final : public QObject
{
    Q_OBJECT

public:
    static constexpr double accumulationPeriod = 0.12;
    static constexpr double geometryPeriod = 1.0 / 30.0;
    static constexpr double fastGeometryWindow = 0.4;
    // The frame timer: 30 samples a second, the snow's own frame rate.
    static constexpr int sampleIntervalMs = 33;
    // The frame interval of the snow windows' layer hosts: the falling
    // snow's exactly. Every host counts its ticks from the same moment, so
    // the ground's frames then fall in the same pass as the weather's and a
    // compositor repaints both at once (33 ms drifted through the weather's
    // 33.3, and most ground frames cost a repaint of their own).
    static constexpr double frameInterval = 1.0 / 30.0;

    explicit WindowSnowController(std::unique_ptr<WindowSnowPlatform> platform, QObject* parent = nullptr);
    ~WindowSnowController() override;

    // --- from the application model, in this order on every apply
    bool avalancheEnabled() const { return m_avalancheEnabled; }
    // A different value cancels a running avalanche.
    void setAvalancheEnabled(bool enabled);
    void setToyVisibility(bool plough, bool sled, bool trees, bool snowballs);
    void update(bool enabled, bool desktopOnly, EffectID effect, double intensity, bool reduceMotion);

    // After the screens changed.
    void refreshScreens();
    void setPaused(bool paused);
    // On quit: stopTimer() then closeWindows().
    void stopTimer();
    void closeWindows();

    // How each screen's winter toys are made (none without a factory).
    void setToysFactory(WinterToysHook::Factory factory);

    // --- the frame step (the timer calls sample() every sampleIntervalMs)
    void sample();
    void tick(double now, bool advance, std::optional<Point> dragPoint);

    // --- state, for the application and for tests
    bool isSnowing() const { return m_enabled && m_effect == EffectID::snow; }
    bool isRunning() const { return isSnowing() && !m_isPaused; }
    bool isTimerActive() const { return m_timer.isActive(); }
    // Every surface stepped aside: no frames until one is back.
    bool isHeld() const { return m_held; }
    int timerInterval() const { return m_timer.interval(); }
    const std::vector<std::unique_ptr<WindowSnowView>>& views() const { return m_views; }
    SnowCapWindow* window(size_t screen) const;
    OverlayWindow* wallpaperWindow(size_t screen) const;
    const std::map<uint32_t, double>& depth() const { return m_depth; }
    double floorDepth() const { return m_floorDepth; }
    const std::vector<WindowSnowGeometry::Surface>& lastSnapshot() const { return m_lastSnapshot; }
    DockSnow& dockSnow() const { return *m_dockSnow; }
    WindowSnowPlatform& platform() const { return *m_platform; }
    bool isAvalancheRunning() const { return m_avalancheView != nullptr; }
    // Ticks run since the controller was made.
    quint64 ticks() const { return m_ticks; }

private:
    struct OwnedWindows;

    void syncWindows();
    void ensureWindows();
    void startTimer();
    // Stops the frames while every snow surface is kept off its screen (a
    // full-screen window holds each screen, or no compositor runs to show
    // them) and starts them again when one is back.
    void updateHeld();
    void cancelAvalanche();
    void updateAvalancheDrag(std::optional<Point> pointer, double now,
                             const std::vector<WindowSnowGeometry::Surface>& tracked);

    std::unique_ptr<WindowSnowPlatform> m_platform;
    std::vector<std::unique_ptr<SnowCapWindow>> m_windows;
    std::vector<std::unique_ptr<OverlayWindow>> m_wallpaperWindows;
    std::vector<std::unique_ptr<WindowSnowView>> m_views;
    // The screen frames the windows were built for.
    std::vector<Rect> m_builtFor;
    WinterToysHook::Visibility m_toyVisibility;
    WinterToysHook::Factory m_toysFactory;
    QTimer m_timer;
    bool m_held = false;
    double m_nextAccumulationAt = 0.0;
    double m_fastGeometryUntil = 0.0;
    double m_nextGeometryRefreshAt = 0.0;
    std::optional<Point> m_previousDragPoint;
    std::vector<WindowSnowGeometry::Surface> m_lastSnapshot;
    std::optional<WindowAvalanche::Drag> m_avalancheDrag;
    // The view running an avalanche; views are only destroyed after the
    // avalanche was cancelled, so this never dangles.
    WindowSnowView* m_avalancheView = nullptr;
    std::optional<Rect> m_avalancheDock;
    bool m_avalancheNeedsRelease = false;
    bool m_avalancheEnabled = false;
    std::map<uint32_t, double> m_depth;
    double m_floorDepth = 0.25;
    std::unique_ptr<DockSnow> m_dockSnow;
    EffectID m_effect = EffectID::clear;
    double m_intensity = 0.0;
    bool m_enabled = false;
    bool m_desktopOnly = false;
    bool m_reduceMotion = false;
    bool m_isPaused = false;
    // Until the first accumulating tick after the windows were made, which
    // leaves the toys to the next one.
    bool m_windowsJustBuilt = false;
    quint64 m_ticks = 0;
};
