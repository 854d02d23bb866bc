#pragma once

#include "Tarvo/Visitors/VisitorEnvironment.h"
#include "Tarvo/Visitors/VisitorFrames.h"
#include "core/Scheduler.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>

#include <memory>
#include <optional>

class Layer;
class OverlayWindow;

// The yeti: every 180 s, while it is switched on and motion is not reduced,
// it walks along the bottom of the primary screen from beyond its left edge
// to beyond its right edge and leaves footprints that fade away. Its window
// sits just below the ground snow (desktop icons - 2), the footprints just
// above it (desktop icons), both behind the user's windows and click-through.
// Nobody sees it while a full-screen window holds the screen or the user's
// windows hide all of it: no walk starts then, and a walk under way stops
// until the screen can be seen again, to go on from where it stopped.
class YetiController final
{
public:
    explicit YetiController(VisitorEnvironment environment);
    ~YetiController();
    YetiController(const YetiController&) = delete;
    YetiController& operator=(const YetiController&) = delete;

    // Starts the visits when enabled without reduced motion (running visits
    // are left alone); otherwise stops them and removes the windows.
    void update(bool enabled, bool reduceMotion);
    // Removes the footprints and the yeti at once; a walk in progress ends
    // at its next tick, the visits keep their rhythm.
    void hide();

    bool isRunning() const { return m_running; }
    // A walk waits for its screen to be seen again.
    bool isWalkPaused() const { return m_pausedAt.has_value(); }
    OverlayWindow* panel() const { return m_panel.get(); }
    OverlayWindow* trail() const { return m_trail.get(); }

    // The frames of "Yeti/walk.png": exactly 1600 x 1024 pixels, 80 frames
    // of 160 x 128 in 10 columns; else none. A frame fills the 135-point
    // window: given a screen's device pixel ratio, the frames are kept at
    // the pixels they are drawn with there (135 x 108 at 1, never more
    // than the sheet's); without one they keep the sheet's pixels.
    static QList<QImage> loadFrames(std::optional<double> devicePixelRatio = std::nullopt);
    // The same, on the thread pool.
    static QFuture<QList<QImage>> loadFramesLater(std::optional<double> devicePixelRatio = std::nullopt);
    // How long before the first walk the frames begin to load.
    static constexpr double loadAhead = 10.0;

    static constexpr double period = 180.0;
    static constexpr double width = 135.0;
    static constexpr double height = 108.0;
    static constexpr double lift = 4.0;
    static constexpr double speed = 45.6;
    static constexpr double stripHeight = 18.0;
    static constexpr double linger = 4.0;
    static constexpr int frameCount = 80;

    // Adds one fading footprint (8 s) at `x` of the strip, on the near row
    // (5.5 points up) or the far one (10 points up).
    static void leavePrint(const std::shared_ptr<Layer>& strip, double x, bool near);

private:
    void schedule(double seconds);
    void wake();
    bool walk();
    void tick();
    void walkEnded();
    void resumeIfSeen();
    std::shared_ptr<Layer> makeTrail(const QRectF& screen, int level);

    struct Walk
    {
        OverlayWindow* window = nullptr;  // this walk's yeti window
        std::shared_ptr<Layer> sprite;
        std::shared_ptr<Layer> strip;
        QRectF screen;
        double start = 0.0;
        int lastStep = -1;
        int lastFrame = 0;
    };

    VisitorEnvironment m_env;
    bool m_running = false;
    double m_next = 0.0;
    Scheduler::TimerId m_timer = 0;
    std::unique_ptr<OverlayWindow> m_panel;
    std::unique_ptr<OverlayWindow> m_trail;
    // Read on the pool shortly before the first walk.
    VisitorFrames m_frames;
    // The pending wake starts the loading rather than a walk.
    bool m_loadWake = false;
    std::optional<Walk> m_walk;
    // When the walk under way stopped because its screen was hidden.
    std::optional<double> m_pausedAt;
    // Holds the connection to the news of hidden screens.
    QObject m_context;
};
