/*
 * Drives the plough along a chain of passes, clearing snow as it goes. queuePlough() gives the
 * picture an animation and records the matching times in m_ploughRun; advancePlough() works out
 * from those times how far the plough has come and clears the stretch since its last call. At the
 * end of a pass it queues the next one, or drops the run and parks the plough.
 */
#include "Tarvo/Toys/WinterToys.h"

#include "Tarvo/Toys/PloughDrive.h"
#include "platform/layers/MediaClock.h"
#include "platform/layers/Transaction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Every pass is lower than the one before, so a chain of passes ends; this
// bound only guards against a target that breaks that promise.
constexpr int kLongestChain = 10000;

} // namespace

bool WinterToys::startPlough(const PloughTarget& target)
{
    const QPointF from = m_plough->art->position();
    if (!queuePlough(target, from))
        return false;
    updateHits();
    // The frames of the snow world drive it from here (advance()).
    if (m_previousReduceMotion == true)
        finishPloughWithoutMotion();
    return true;
}

bool WinterToys::queuePlough(const PloughTarget& target, QPointF from)
{
    const double dx = target.end.x() - target.start.x();
    // A pass of no length has no direction to drive in. Refusing it here, before anything is
    // changed, lets the callers simply park the plough.
    if (dx == 0 || !std::isfinite(dx) || !std::isfinite(target.start.y()) || !std::isfinite(target.end.y()))
        return false;
    const double drive = PloughDrive::driveSeconds(dx);
    const bool still = m_previousReduceMotion == true;
    const double hop = still ? 0.0 : PloughDrive::hopSeconds(from, target.start);
    // Travel starts only after the hop to the ledge; until then the progress in advancePlough() is
    // negative and held at 0, so no snow is cleared early.
    m_ploughRun = PloughRun{target, target.start.x(), MediaClock::now() + hop, drive};
    if (still)
        return true;

    Transaction::Scope transaction;
    // Facing the way it drives; the anchor at its front stays in front.
    const double facing = target.start.x() < target.end.x() ? m_scale : -m_scale;
    m_plough->art->setAffineTransform(QTransform::fromScale(facing, m_scale));
    // The picture's own position is already the end of the pass, so it stays there once the
    // animation is over.
    m_plough->art->setPosition(target.end);
    m_plough->art->addAnimation(PloughDrive::animation(from, target.start, target.end, hop, drive),
                                QStringLiteral("plough"));
    return true;
}

bool WinterToys::advancePlough(double now)
{
    if (!m_ploughRun)
        return false;
    PloughRun& run = *m_ploughRun;
    double progress = (now - run.travelStart) / run.duration;
    if (std::isnan(progress) || progress < 0)
        progress = 0;
    const bool finished = progress >= 1;
    const double x = finished ? run.target.end.x()
                              : run.target.start.x() + (run.target.end.x() - run.target.start.x()) * progress;
    const double x0 = run.x;
    run.x = x;
    // Driving from 320 to 680, progress 0.25 is x 410 and 0.5 is x 500, so the second call clears
    // 410 to 500. Driving left gives the values in reverse, hence min and max.
    if (x != x0 && run.target.clear)
        run.target.clear(std::min(x, x0), std::max(x, x0));
    // The callback may have ended the run, and then `run` no longer refers to anything.
    if (!m_ploughRun)
        return false;
    if (!finished)
        return true;

    // A copy, because queuePlough() overwrites m_ploughRun while the finished pass is still
    // needed.
    const PloughTarget done = m_ploughRun->target;
    if (done.next) {
        if (const std::optional<PloughTarget> next = done.next()) {
            if (next->start.y() < done.end.y() && queuePlough(*next, done.end))
                return true;
        }
    }
    m_ploughRun.reset();
    m_plough->art->removeAnimation(QStringLiteral("plough"));
    // The run has to be cleared first, since layoutToys() skips the plough while one is set.
    park({m_plough});
    return false;
}

void WinterToys::finishPloughWithoutMotion()
{
    for (int passes = 0; m_ploughRun && passes < kLongestChain; ++passes) {
        // An infinite time puts the progress past 1, so each call clears a whole pass and moves on
        // to the next.
        if (!advancePlough(std::numeric_limits<double>::infinity()))
            break;
    }
    if (m_ploughRun) {
        m_ploughRun.reset();
        m_plough->art->removeAnimation(QStringLiteral("plough"));
        park({m_plough});
    }
}
