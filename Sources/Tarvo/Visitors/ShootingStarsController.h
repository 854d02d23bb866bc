#pragma once

#include "Tarvo/Visitors/VisitorEnvironment.h"
#include "core/Scheduler.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

class Layer;
class OverlayWindow;
class RandomSource;

// Shooting stars: while the visitors are on, a star streaks across the upper
// part of one screen now and then (pauses of 100-220 s): a bright head with
// a tapering blue-white trail, falling at a shallow angle, shown for 0.9 s in
// a small overlay window of its own just above the scene. No star shows on a
// screen nobody can see (taken by a full-screen window, or hidden whole by
// the user's windows).
class ShootingStarsController final
{
public:
    // The schedule, from the command line ("--preview-stars": the first star
    // after 1 s, then one every 2.9 s).
    explicit ShootingStarsController(VisitorEnvironment environment);
    ~ShootingStarsController();
    ShootingStarsController(const ShootingStarsController&) = delete;
    ShootingStarsController& operator=(const ShootingStarsController&) = delete;

    // Starts the schedule when enabled without reduced motion (a running one
    // is left alone); otherwise stops it and closes a star in flight.
    void update(bool enabled, bool reduceMotion);
    // Closes the star now showing, if any; the schedule keeps running.
    void closeWindow();

    bool isPreview() const { return m_preview; }
    bool isRunning() const { return m_running; }
    OverlayWindow* window() const { return m_window.get(); }

    // One star's path, in global y-up points.
    struct StarPlan
    {
        QRectF visibleFrame;  // the screen it crosses
        bool rightward = true;
        double span = 0.0;
        QPointF start;
        QPointF end;
        double angle = 0.0;   // direction of travel, radians
        double length = 0.0;  // of the trail
        QRectF window;        // the star's window
    };
    // Draws a star over one of the frames at least 320 x 200 points; none
    // when there is no such frame.
    static std::optional<StarPlan> planStar(const QList<QRectF>& visibleFrames, RandomSource& random);
    // The star's layers: the head at the root's position, the trail behind
    // it along its x axis.
    static std::shared_ptr<Layer> makeStar(double length);

private:
    void schedule(double seconds, void (ShootingStarsController::*step)());
    void showStar();
    void afterStar();
    void nextStar();

    VisitorEnvironment m_env;
    const bool m_preview;
    bool m_running = false;
    Scheduler::TimerId m_timer = 0;
    std::unique_ptr<OverlayWindow> m_window;
};
