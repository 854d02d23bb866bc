#pragma once

#include "Tarvo/Visitors/VisitorEnvironment.h"
#include "Tarvo/Visitors/VisitorFrames.h"
#include "core/Scheduler.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <limits>
#include <memory>
#include <optional>

class OverlayWindow;

// The sleigh: every two minutes, while the visitors are on, it crosses the
// upper part of the primary screen from beyond its left edge to beyond its
// right edge, bobbing and trailing warm sparkles. A click on the sleigh
// throws a snowball that arcs up to it, bursts into icy sparkles and makes
// it wobble.
//
// A flight is two overlay windows made for it alone: a full-width band for
// the sparkles and the snowball just above the scene, and a small panel for
// the sleigh just above the desktop icons, both behind the user's windows.
// The panel lets every click through except while the pointer, with no
// button held, rests on an opaque pixel of the sleigh; the pointer is polled
// on the flight's own ticks, so nothing watches it between flights.
//
// Nobody sees the sleigh while a full-screen window holds its screen, or the
// user's windows hide all of it: no flight starts then, and a flight under
// way stops ticking until the screen can be seen again, to go on from where
// it stopped.
class SantaController final
{
public:
    // The schedule, from the command line ("--preview-santa" flies 0.45 s
    // after enabling and then 7 s after each flight).
    explicit SantaController(VisitorEnvironment environment);
    ~SantaController();
    SantaController(const SantaController&) = delete;
    SantaController& operator=(const SantaController&) = delete;

    // Starts the schedule when enabled without reduced motion (a running one
    // is left alone), stops it otherwise.
    void update(bool enabled, bool reduceMotion);
    // Ends the schedule and removes a flight in progress at once.
    void stop();
    // Begins the schedule again with its first delay, when it runs (the
    // screens changed).
    void restartIfRunning();

    bool isPreview() const { return m_preview; }
    bool isRunning() const { return m_running; }
    bool isFlying() const { return m_flight != nullptr; }
    // A flight waits for its screen to be seen again.
    bool isFlightPaused() const { return m_pausedAt.has_value(); }

    // The frames of "Santa/flight.png": exactly 3220 x 1160 pixels, 7 x 10
    // cells of 460 x 116, frames 0-66 row by row; else none. The art has two
    // pixels per point: given a screen's device pixel ratio below 2, the
    // frames are kept at the pixels they are drawn with there (230 x 58 at
    // 1); without one they keep the sheet's pixels.
    static QList<QImage> loadFrames(std::optional<double> devicePixelRatio = std::nullopt);
    // The same, on the thread pool.
    static QFuture<QList<QImage>> loadFramesLater(std::optional<double> devicePixelRatio = std::nullopt);
    // How long before the first flight the frames begin to load.
    static constexpr double loadAhead = 10.0;

    // --- the flight's geometry (global y-up points, seconds)
    static constexpr double sleighWidth = 230.0;
    static constexpr double sleighHeight = 58.0;
    static constexpr double bandHeight = 196.0;
    static constexpr int frameCount = 67;
    // (width + 230) / 135 s, clamped to 9...17 s.
    static double flightDuration(double bandWidth);
    // The band across the screen, centred at 72 % of the visible height but
    // at least 84 points below its top.
    static QRectF flightBand(const QRectF& screenFrame, const QRectF& visibleFrame);
    // The sleigh's rectangle `t` seconds into a flight of `duration`,
    // `sinceHit` seconds after the last hit (infinity before the first).
    static QRectF sleighRect(const QRectF& band, double t, double duration, double sinceHit);
    // 24 frames a second, looping.
    static int frameIndex(double t);
    // Whether a point of the panel (y-up points) falls on the sleigh: on the
    // frame drawn at `art`, within the leftmost 135 columns of the sheet's
    // cell, on a pixel of alpha at least 0.55. The frame's own width tells
    // its pixels per point (2 for the sheet's pixels).
    static bool isSleigh(const QImage& frame, const QRectF& art, const QPointF& point);

    // --- the flight in progress, for tests and tools
    OverlayWindow* panelWindow() const;
    OverlayWindow* sparkleWindow() const;
    std::optional<QRectF> bandForTesting() const;
    bool hasSnowball() const;

private:
    class Flight;
    class SpriteView;

    void schedule(double seconds);
    void startLoading();
    void armFirstWake();
    void wake();
    bool beginFlight();
    void tick();
    void endFlight();
    void flightFinished();
    void resumeIfSeen();

    VisitorEnvironment m_env;
    const bool m_preview;
    // Read on the pool shortly before the first flight.
    VisitorFrames m_frames;
    bool m_running = false;
    // The pending wake starts the loading rather than a flight.
    bool m_loadWake = false;
    double m_deadline = 0.0;
    Scheduler::TimerId m_timer = 0;
    std::unique_ptr<Flight> m_flight;
    // When the flight under way stopped because its screen was hidden.
    std::optional<double> m_pausedAt;
    // Holds the connection to the news of hidden screens.
    QObject m_context;
};
